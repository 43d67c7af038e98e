// SPDX-License-Identifier: MIT
#include "filtertokens.h"

namespace {

using TKind = TFilterToken::TKind;

// Walks the text once, left to right, and cuts it by the character a token begins with.
// FilterTokens handles parentheses, "&", "|", "!" and words itself and passes comparisons and
// quoted values to helpers, which return a token whose End() is where cutting resumes. Nothing
// fails: text that forms no valid token still gives one, Bad or a Compare that is not Known, so
// that the parser can note its place.
bool IsCompareChar(QChar c)
{
    return c == u'=' || c == u'<' || c == u'>' || c == u'~';
}

// Characters that end a word: blanks, parentheses, comparisons, "&", "|", and "!=".
bool EndsWord(QStringView text, qsizetype at)
{
    const QChar c = text[at];
    // A "!" splits a word just before "=": "a!=b" is three tokens, "a!b" is one.
    return c.isSpace() || c == u'(' || c == u')' || c == u'&' || c == u'|' || IsCompareChar(c)
           || (c == u'!' && at + 1 < text.size() && text[at + 1] == u'=');
}

struct TComparisonForm
{
    const char *Text;
    TFilterComparison Comparison;
};

constexpr TComparisonForm ComparisonForms[] = {
    {"=", TFilterComparison::Equal},           {"==", TFilterComparison::Equal},
    {"!=", TFilterComparison::NotEqual},       {"<", TFilterComparison::Less},
    {"<=", TFilterComparison::LessOrEqual},    {">", TFilterComparison::Greater},
    {">=", TFilterComparison::GreaterOrEqual}, {"~", TFilterComparison::Contains},
};

TFilterToken Comparison(QStringView text, qsizetype start)
{
    qsizetype end = start + 1; // a "!" here is followed by "="
    // Takes the whole run, so "=<" is one comparison left not Known instead of two valid ones.
    while (end < text.size() && IsCompareChar(text[end]))
        ++end;
    TFilterToken token{TKind::Compare, start, end - start, {}, TFilterComparison::Equal, false};
    const QStringView form = text.mid(start, end - start);
    for (const TComparisonForm &known : ComparisonForms) {
        if (form == QLatin1String(known.Text)) {
            token.Comparison = known.Comparison;
            token.Known = true;
        }
    }
    return token;
}

// A quoted value runs to the next unescaped quote; \" and \\ stand for " and \.
TFilterToken Quoted(QStringView text, qsizetype start)
{
    // Starts as Bad and becomes Quoted at the closing quote, so a quote left open covers the rest
    // of the text.
    TFilterToken token{TKind::Bad, start, 0, {}, TFilterComparison::Equal, false};
    qsizetype at = start + 1;
    while (at < text.size()) {
        const QChar c = text[at];
        if (c == u'"') {
            token.Kind = TKind::Quoted;
            ++at;
            break;
        }
        if (c == u'\\' && at + 1 < text.size() && (text[at + 1] == u'"' || text[at + 1] == u'\\')) {
            token.Text += text[at + 1];
            at += 2;
            continue;
        }
        token.Text += c;
        ++at;
    }
    // Counts both quotes and any escaping backslashes, unlike Text: "ab" with its quotes has
    // Length 4 and a Text of 2.
    token.Length = at - start;
    return token;
}

} // namespace

std::vector<TFilterToken> FilterTokens(QStringView text)
{
    std::vector<TFilterToken> tokens;
    qsizetype at = 0;
    while (at < text.size()) {
        const QChar c = text[at];
        if (c.isSpace()) {
            ++at;
            continue;
        }
        TFilterToken token{TKind::Word, at, 1, {}, TFilterComparison::Equal, false};
        if (c == u'(' || c == u')') {
            token.Kind = c == u'(' ? TKind::Open : TKind::Close;
        } else if (c == u'&' || c == u'|') {
            qsizetype end = at;
            // "&&&" is one Bad token of length 3, not an "and" with a lone "&" after it.
            while (end < text.size() && text[end] == c)
                ++end;
            token.Length = end - at;
            token.Kind = token.Length != 2 ? TKind::Bad : c == u'&' ? TKind::And : TKind::Or;
        } else if (IsCompareChar(c)
                   || (c == u'!' && at + 1 < text.size() && text[at + 1] == u'=')) {
            token = Comparison(text, at);
        } else if (c == u'!') {
            token.Kind = TKind::Not;
        } else if (c == u'"') {
            token = Quoted(text, at);
        } else {
            qsizetype end = at + 1;
            while (end < text.size() && !EndsWord(text, end))
                ++end;
            token.Length = end - at;
            token.Text = text.mid(at, end - at).toString();
            const auto is = [&token](const char *keyword) {
                return token.Text.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
            };
            // Holds after a comparison too, so the value in proc="and" needs its quotes.
            if (is("and"))
                token.Kind = TKind::And;
            else if (is("or"))
                token.Kind = TKind::Or;
            else if (is("not"))
                token.Kind = TKind::Not;
        }
        // Every branch gives a length of at least 1, so the loop moves on.
        at = token.End();
        tokens.push_back(std::move(token));
    }
    return tokens;
}
