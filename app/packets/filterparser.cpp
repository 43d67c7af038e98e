// SPDX-License-Identifier: MIT
#include "filterparser.h"

#include <algorithm>

namespace {

// Builds the filter's expression by recursive descent, all of it within the constructor. Each rule
// calls the one that binds tighter, moves the shared position next_ forward and hands back a node
// with its key, so operands enter expression_ before the nodes that join them. Consumed is kept
// apart from Part so that an operator whose operand was present but unreadable is dropped without
// being noted itself. The tokens don't change once cut, so the references Take() gives stay valid
// throughout.
const char *ComparisonText(TFilterComparison comparison)
{
    switch (comparison) {
    case TFilterComparison::Equal:
        return "=";
    case TFilterComparison::NotEqual:
        return "!=";
    case TFilterComparison::Less:
        return "<";
    case TFilterComparison::LessOrEqual:
        return "<=";
    case TFilterComparison::Greater:
        return ">";
    case TFilterComparison::GreaterOrEqual:
        return ">=";
    case TFilterComparison::Contains:
        return "~";
    }
    return "";
}

const TFieldTermKind *FieldKindNamed(QStringView name)
{
    for (const TFieldTermKind &kind : FieldTermKinds()) {
        if (name.compare(QLatin1String(kind.Name), Qt::CaseInsensitive) == 0)
            return &kind;
    }
    return nullptr;
}

} // namespace

TFilterParser::TFilterParser(QStringView text)
    : tokens_(FilterTokens(text))
{
    // A ")" with no "(" ends `any` early: it is left out and reading goes on after it, the parts
    // on either side joined by "and".
    std::vector<TPart> parts;
    // ParseAny stops at the end or at a ")", so the token taken below is that ")" and every turn
    // moves forward. In "tcp ) udp" two turns give two parts, joined as &(tcp,udp).
    while (!AtEnd()) {
        TResult read = ParseAny();
        if (read.Part)
            parts.push_back(std::move(*read.Part));
        if (!AtEnd())
            LeaveOut(Take());
    }
    // With nothing readable the root stays unset and the key empty, which is the filter that
    // matches every row.
    if (const std::optional<TPart> root = Join(std::move(parts), true)) {
        expression_.SetRoot(root->Node);
        key_ = root->Key;
    }
}

QList<QPair<int, int>> TFilterParser::Unreadable() const
{
    QList<QPair<int, int>> spans = unreadable_;
    // Places are not noted in text order: in "tcp and and" the second "and" (8, 3) is noted before
    // the first (4, 3), which waits for the end of ParseAll.
    std::sort(spans.begin(), spans.end());
    spans.erase(std::unique(spans.begin(), spans.end()), spans.end());
    return spans;
}

TFilterParser::TResult TFilterParser::ParseAny()
{
    std::vector<TPart> parts;
    TResult left = ParseAll();
    bool consumed = left.Consumed;
    bool previousConsumed = left.Consumed;
    if (left.Part)
        parts.push_back(std::move(*left.Part));
    while (NextIs(TKind::Or)) {
        const TFilterToken &op = Take();
        TResult right = ParseAll();
        // In "tcp or or udp" the second "or" is the one left out, with nothing before it.
        if (!previousConsumed || (!right.Consumed && !NextIs(TKind::Or)))
            LeaveOut(op);
        if (right.Part)
            parts.push_back(std::move(*right.Part));
        previousConsumed = right.Consumed;
        consumed = true;
    }
    return {Join(std::move(parts), false), consumed};
}

TFilterParser::TResult TFilterParser::ParseAll()
{
    std::vector<TPart> parts;
    bool consumed = false;
    bool afterOperand = false;
    const TFilterToken *openAnd = nullptr; // an "and" still waiting for its right operand
    while (!AtEnd()) {
        if (NextIs(TKind::And)) {
            const TFilterToken &op = Take();
            consumed = true;
            if (!afterOperand)
                LeaveOut(op);
            else
                openAnd = &op;
            afterOperand = false;
            continue;
        }
        // Comes after the And test and leaves afterOperand and openAnd alone, so in "tcp and &
        // udp" the "and" still joins udp.
        if (SkipBad()) {
            consumed = true;
            continue;
        }
        if (!NextStartsOperand())
            break;
        TResult read = ParseUnary();
        consumed = true;
        if (read.Part)
            parts.push_back(std::move(*read.Part));
        // Set even when the operand could not be read, so in "upd and udp" the "and" is not noted,
        // just "upd".
        afterOperand = true;
        openAnd = nullptr;
    }
    if (openAnd)
        LeaveOut(*openAnd);
    return {Join(std::move(parts), true), consumed};
}

TFilterParser::TResult TFilterParser::ParseUnary()
{
    if (!NextIs(TKind::Not))
        return ParsePrimary();
    const TFilterToken &op = Take();
    SkipBad();
    if (!NextStartsOperand()) {
        LeaveOut(op);
        return {std::nullopt, true};
    }
    TResult operand = ParseUnary();
    if (!operand.Part)
        return {std::nullopt, true};
    return {TPart{expression_.AddNot(operand.Part->Node), u'!' + operand.Part->Key}, true};
}

TFilterParser::TResult TFilterParser::ParsePrimary()
{
    if (!NextIs(TKind::Open))
        return ParseTerm();
    const TFilterToken &open = Take();
    TResult inner = ParseAny();
    if (NextIs(TKind::Close)) {
        const TFilterToken &close = Take();
        if (!inner.Consumed)
            LeaveOut(open.Start, close.End());
    } else {
        LeaveOut(open);
    }
    // Consumed is true even for "()", since its tokens were taken, so an "or" before it is not
    // noted as lacking an operand.
    return {std::move(inner.Part), true};
}

TFilterParser::TResult TFilterParser::ParseTerm()
{
    const TFilterToken &first = Take();
    switch (first.Kind) {
    case TKind::Word:
        if (NextIs(TKind::Compare))
            return FieldTerm(first, Take());
        return WordTerm(first);
    case TKind::Compare: {
        // Taking the value too makes "=80" one unreadable place; otherwise 80 would be read next
        // as a bare word.
        const TFilterToken *value = TakeValue();
        LeaveOut(first.Start, value ? value->End() : first.End());
        return {std::nullopt, true};
    }
    default:
        // A quoted text with no comparison before it ends up here.
        LeaveOut(first);
        return {std::nullopt, true};
    }
}

TFilterParser::TResult TFilterParser::FieldTerm(const TFilterToken &name,
                                                const TFilterToken &comparison)
{
    // Taken before the name is looked up, so that an unknown name takes its value with it:
    // "foo=80" is noted whole as (0, 6).
    const TFilterToken *value = TakeValue();
    const TFieldTermKind *kind = FieldKindNamed(name.Text);
    // "!=" is "not =", for every kind alike.
    const bool negated = comparison.Comparison == TFilterComparison::NotEqual;
    TRowTest test;
    if (value && comparison.Known && kind)
        test = kind->Read(negated ? TFilterComparison::Equal : comparison.Comparison, value->Text);
    // Past this point value and kind are both set, since a test is read only when they are.
    if (!test) {
        LeaveOut(name.Start, value ? value->End() : comparison.End());
        return {std::nullopt, true};
    }
    readsOwners_ = readsOwners_ || kind->ReadsOwner;
    int node = expression_.AddTest(std::move(test));
    if (negated)
        node = expression_.AddNot(node);
    const QString shownValue
        = value->Kind == TKind::Quoted ? u'"' + value->Text + u'"' : value->Text;
    // The key uses the comparison's meaning, not its spelling, so "Port==53" and "port = 53" both
    // give port=53. The value keeps its case.
    return {TPart{node, name.Text.toLower() + QLatin1String(ComparisonText(comparison.Comparison))
                            + shownValue},
            true};
}

TFilterParser::TResult TFilterParser::WordTerm(const TFilterToken &word)
{
    std::vector<int> tests;
    for (const TWordTermKind &kind : WordTermKinds()) {
        if (TRowTest test = kind.Read(word.Text))
            tests.push_back(expression_.AddTest(std::move(test)));
    }
    if (tests.empty()) {
        LeaveOut(word);
        return {std::nullopt, true};
    }
    const int node = tests.size() == 1 ? tests.front() : expression_.AddAny(std::move(tests));
    return {TPart{node, word.Text.toLower()}, true};
}

const TFilterToken *TFilterParser::TakeValue()
{
    if (!NextIs(TKind::Word) && !NextIs(TKind::Quoted))
        return nullptr;
    // "len= proto=300": "proto", glued to its "=", names the next term.
    const TFilterToken &candidate = tokens_[next_];
    // In the example "proto" ends at 10 and its "=" starts at 10, so it is refused; in "len= proto
    // =300" they are apart and proto is the value.
    if (NextIs(TKind::Compare, 1) && tokens_[next_ + 1].Start == candidate.End())
        return nullptr;
    return &Take();
}

std::optional<TFilterParser::TPart> TFilterParser::Join(std::vector<TPart> parts, bool all)
{
    if (parts.empty())
        return std::nullopt;
    // A lone part passes through unwrapped, so "(udp)" and "udp" give the same key.
    if (parts.size() == 1)
        return std::move(parts.front());
    std::vector<int> nodes;
    QStringList keys;
    for (const TPart &part : parts) {
        nodes.push_back(part.Node);
        keys << part.Key;
    }
    const int node
        = all ? expression_.AddAll(std::move(nodes)) : expression_.AddAny(std::move(nodes));
    // "tcp or udp 53" gives |(tcp,&(udp,53)).
    return TPart{node,
                 (all ? QStringLiteral("&(") : QStringLiteral("|(")) + keys.join(u',') + u')'};
}

bool TFilterParser::NextIs(TKind kind, std::size_t ahead) const
{
    return next_ + ahead < tokens_.size() && tokens_[next_ + ahead].Kind == kind;
}

bool TFilterParser::SkipBad()
{
    bool skipped = false;
    while (NextIs(TKind::Bad)) {
        LeaveOut(Take());
        skipped = true;
    }
    return skipped;
}

bool TFilterParser::NextStartsOperand() const
{
    if (AtEnd())
        return false;
    switch (tokens_[next_].Kind) {
    case TKind::And:
    case TKind::Or:
    case TKind::Close:
        return false;
    // Bad counts as an operand too, so SkipBad() has to run before this is asked.
    default:
        return true;
    }
}

void TFilterParser::LeaveOut(qsizetype start, qsizetype end)
{
    unreadable_.append({int(start), int(end - start)});
}
