// SPDX-License-Identifier: MIT
#include "icmpmessage.h"

#include "decodecontext.h"
#include "fieldtext.h"
#include "icmpdecoder.h"
#include "icmpv6decoder.h"

#include <string>

// Adds the fields that ICMP and ICMPv6 messages have in common, with a TIcmpFamily supplying the
// keys, formats and name lookups that differ. Both decoders call AddIcmpTypeAndCode first and
// AddIcmpEcho for the types that carry an identifier, after checking that the bytes are there,
// since neither function checks. The initializers go by position and four members are TFieldKey,
// so two swapped keys would still compile.
const TIcmpFamily IcmpFamily{"ICMP",
                             IcmpTypeMeaning,
                             IcmpCodeMeaning,
                             TFieldKey::IcmpType,
                             TFieldKey::IcmpCode,
                             TFieldKey::IcmpIdent,
                             TFieldFormat::Decimal,
                             TFieldKey::IcmpSeq};
const TIcmpFamily Icmpv6Family{"ICMPv6",
                               Icmpv6TypeMeaning,
                               Icmpv6CodeMeaning,
                               TFieldKey::Icmpv6Type,
                               TFieldKey::Icmpv6Code,
                               TFieldKey::Icmpv6EchoId,
                               TFieldFormat::Hex,
                               TFieldKey::Icmpv6EchoSeq};

namespace {

// At least four hex digits, the width of the 16-bit fields it serves: 64 gives "64 (0x0040)".
std::string DecimalAndHex(std::uint32_t value)
{
    std::string text;
    AppendDecimal(text, value);
    text += " (";
    AppendHex(text, value, 4);
    text += ')';
    return text;
}

} // namespace

void AddIcmpTypeAndCode(TDecodeContext &context,
                        const TIcmpFamily &family,
                        int root,
                        std::uint32_t at)
{
    const unsigned type = context.U8(at);
    const unsigned code = context.U8(at + 1);
    const int typeField = context.AddNumber(family.TypeKey, "Tipo", TFieldFormat::Decimal, at, 1);
    // An unknown type or code passes nullptr on as its meaning; only the group's text below falls
    // back to the number, as in "tipo 200".
    context.SetMeaning(typeField, family.TypeMeaning(type));
    const int codeField
        = context.AddNumber(family.CodeKey, "Código", TFieldFormat::Decimal, at + 1, 1);
    context.SetMeaning(codeField, family.CodeMeaning(type, code));
    if (context.Detailed()) {
        const char *meaning = family.TypeMeaning(type);
        context.SetText(root, meaning != nullptr ? meaning : "tipo " + std::to_string(type));
    }
    // A quoted message is decoded while the outer one is still being processed, so writing here
    // would replace the outer type and code.
    if (!context.Quoted()) {
        context.Summary().IcmpType = int(type);
        context.Summary().IcmpCode = int(code);
    }
}

void AddIcmpEcho(TDecodeContext &context, const TIcmpFamily &family, std::uint32_t at)
{
    // The field itself keeps the family's format; the text with both notations is built only for a
    // detailed decoding.
    const int ident
        = context.AddNumber(family.IdentKey, "Identificador", family.IdentFormat, at + 4, 2);
    if (context.Detailed())
        context.SetText(ident, DecimalAndHex(context.U16(at + 4)));
    const int seq
        = context.AddNumber(family.SeqKey, "Número de secuencia", TFieldFormat::Decimal, at + 6, 2);
    if (context.Detailed())
        context.SetText(seq, DecimalAndHex(context.U16(at + 6)));
    if (!context.Quoted()) {
        context.Summary().IcmpIdent = context.U16(at + 4);
        context.Summary().IcmpSeq = context.U16(at + 6);
    }
}
