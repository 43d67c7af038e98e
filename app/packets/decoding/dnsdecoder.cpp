// SPDX-License-Identifier: MIT
#include "dnsdecoder.h"

#include "decodecontext.h"
#include "fieldtext.h"

#include <string>

namespace {

// Reads a DNS message into fields and keeps its first question and first answer for the summary.
// DecodeDns makes a reader that takes the 12-byte header and then walks the four sections in
// order, with one position that Question and Record move past each entry they read. When either
// fails, the start of the next entry is unknown, so the walk ends there. Names go through
// ReadName, which follows compression pointers back into the message. Without a tree the same walk
// runs, since the summary and its problems still depend on it.
constexpr int TypeA = 1;
constexpr int TypeNs = 2;
constexpr int TypeCname = 5;
constexpr int TypePtr = 12;
constexpr int TypeMx = 15;
constexpr int TypeTxt = 16;
constexpr int TypeAaaa = 28;
constexpr int TypeOpt = 41;

} // namespace

// Gives nullptr for a type with no name here, so a caller that builds text must test for it, as
// TypeText does.
const char *DnsTypeName(unsigned type)
{
    switch (type) {
    case 1:
        return "A";
    case 2:
        return "NS";
    case 5:
        return "CNAME";
    case 6:
        return "SOA";
    case 12:
        return "PTR";
    case 13:
        return "HINFO";
    case 15:
        return "MX";
    case 16:
        return "TXT";
    case 28:
        return "AAAA";
    case 33:
        return "SRV";
    case 35:
        return "NAPTR";
    case 41:
        return "OPT";
    case 43:
        return "DS";
    case 46:
        return "RRSIG";
    case 47:
        return "NSEC";
    case 48:
        return "DNSKEY";
    case 50:
        return "NSEC3";
    case 64:
        return "SVCB";
    case 65:
        return "HTTPS";
    case 99:
        return "SPF";
    case 252:
        return "AXFR";
    case 255:
        return "ANY";
    case 257:
        return "CAA";
    default:
        return nullptr;
    }
}

namespace {

// Gives nullptr for an unnamed class; the entry texts then show its number.
const char *ClassName(unsigned dnsClass)
{
    switch (dnsClass) {
    case 1:
        return "IN";
    case 3:
        return "CH";
    case 4:
        return "HS";
    case 254:
        return "NONE";
    case 255:
        return "ANY";
    default:
        return nullptr;
    }
}

// The code is the index, so the names must stay in numeric order. The header's four bits reach 15
// but the table ends at 10: 11 to 15 give nullptr.
const char *RcodeName(unsigned rcode)
{
    static const char *const Names[] = {"sin error",
                                        "error de formato",
                                        "fallo del servidor",
                                        "no existe el dominio",
                                        "no implementado",
                                        "rechazada",
                                        "el nombre existe",
                                        "el conjunto existe",
                                        "el conjunto no existe",
                                        "sin autoridad",
                                        "fuera de la zona"};
    return rcode < std::size(Names) ? Names[rcode] : nullptr;
}

const char *OpcodeName(unsigned opcode)
{
    switch (opcode) {
    case 0:
        return "consulta estándar";
    case 1:
        return "consulta inversa";
    case 2:
        return "estado del servidor";
    case 4:
        return "aviso (NOTIFY)";
    case 5:
        return "actualización (UPDATE)";
    default:
        return nullptr;
    }
}

std::string TypeText(unsigned type)
{
    const char *name = DnsTypeName(type);
    return name != nullptr ? std::string(name) : "tipo " + std::to_string(type);
}

// Appends a label's bytes as tshark shows them: C escapes and octal for control bytes, UTF-8
// kept where it is valid, U+FFFD for a sequence that is not.
void AppendLabel(std::string &out, const std::uint8_t *bytes, std::size_t length)
{
    // No step in the loop's header: each branch moves i by what it used up, one byte or a whole
    // sequence.
    for (std::size_t i = 0; i < length;) {
        const std::uint8_t c = bytes[i];
        if (c >= 0x20 && c < 0x7F) {
            // A backslash in the label is doubled, so that it cannot be taken for the start of an
            // escape.
            if (c == '\\')
                out += '\\';
            out += char(c);
            ++i;
            continue;
        }
        if (c < 0x80) {
            static const char Escapes[] = "\a\b\f\n\r\t\v";
            static const char Letters[] = "abfnrtv";
            bool escaped = false;
            // The bound is the seven letters, not the array's size, which also counts the closing
            // NUL: a zero byte must go on to the octal form.
            for (int e = 0; e < 7; ++e) {
                if (c == std::uint8_t(Escapes[e])) {
                    out += '\\';
                    out += Letters[e];
                    escaped = true;
                }
            }
            // Always three octal digits, so a digit that follows cannot be read as part of the
            // escape: 0x1B gives 0, 3 and 3, "\033", and 0x7F gives "\177".
            if (!escaped) {
                out += '\\';
                out += char('0' + (c >> 6));
                out += char('0' + ((c >> 3) & 7));
                out += char('0' + (c & 7));
            }
            ++i;
            continue;
        }
        // A well-formed UTF-8 sequence (RFC 3629): no overlong form, no surrogate, nothing
        // above U+10FFFF.
        std::size_t width = 0;
        // The bounds of the second byte alone; the third and fourth may be any continuation byte,
        // 0x80 to 0xBF.
        std::uint8_t low = 0x80;
        std::uint8_t high = 0xBF;
        // Starts at 0xC2 because 0xC0 and 0xC1 could only begin overlong forms of ASCII.
        if (c >= 0xC2 && c <= 0xDF) {
            width = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            width = 3;
            // After 0xE0 a second byte under 0xA0 would be overlong; after 0xED one over 0x9F
            // would be a surrogate.
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            width = 4;
            // After 0xF0 a second byte under 0x90 would be overlong; after 0xF4 one over 0x8F
            // would pass U+10FFFF.
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        }
        // A width of 0 is a byte that cannot start a sequence, such as a stray continuation byte.
        // A sequence cut by the label's end is not valid either, and nothing past the label is
        // read.
        bool valid = width != 0 && i + width <= length;
        for (std::size_t k = 1; valid && k < width; ++k) {
            const std::uint8_t next = bytes[i + k];
            valid = k == 1 ? next >= low && next <= high : (next & 0xC0) == 0x80;
        }
        if (valid) {
            out.append(reinterpret_cast<const char *>(bytes + i), width);
            i += width;
        } else {
            // One replacement for the bad byte and the continuation bytes after it, as tshark
            // makes it.
            out += "\xEF\xBF\xBD";
            // The bad byte itself is always passed, so the loop moves on. A label ending in 0xE2
            // 0x82 gives one U+FFFD, not two.
            ++i;
            while (i < length && (bytes[i] & 0xC0) == 0x80)
                ++i;
        }
    }
}

// A name read from the message: its text, its length as the labels' bytes and dots count it,
// its labels, and the bytes it takes where it stands.
struct TDnsName
{
    // Set only when the ending zero byte is reached, or for the root name; the other values may be
    // partly filled when it is false.
    bool Ok = false;
    std::string Text;
    // Counts the bytes received, not the characters shown: an escape such as "\033" adds 1. It is
    // kept even when no text is made.
    std::uint32_t TextLength = 0;
    int Labels = 0;
    std::uint32_t Length = 0; // in place, up to its end or its first pointer
};

// Reads the name at `at`, following pointers, which count from `message`. Positions are checked
// against `end` alone, so `end` must not lie past the received bytes. Without `wantText` the
// checks and counts are the same but Text stays empty, save for the root name. Any failure returns
// with Ok false.
TDnsName ReadName(const TDecodeContext &context,
                  std::uint32_t message,
                  std::uint32_t end,
                  std::uint32_t at,
                  bool wantText)
{
    TDnsName name;
    std::uint32_t position = at;
    bool jumped = false;
    // Each turn takes one label or one pointer. Labels are also held by the 255 limit below, but
    // pointers add no text, so the number of turns is what bounds a mix of both.
    for (int steps = 0; steps < 256; ++steps) {
        if (position >= end)
            return name;
        const std::uint8_t length = context.U8(position);
        if ((length & 0xC0) == 0xC0) {
            if (position + 1 >= end)
                return name;
            // The low 14 bits are an offset from the start of the message, not of the datagram:
            // 0xC0 0x0C points to message + 12, just after the header.
            const std::uint32_t target
                = message + ((length & 0x3F) << 8 | context.U8(position + 1));
            // The first pointer ends the name where it stands; what is read after it lies
            // elsewhere. With "www" at 40 and its pointer at 44, Length is 44 + 2 - 40 = 6.
            if (!jumped)
                name.Length = position + 2 - at;
            if (target >= position)
                return name; // only backwards: a pointer can never lead round in a loop
            jumped = true;
            position = target;
            continue;
        }
        if ((length & 0xC0) != 0)
            return name; // a label type no one uses
        if (length == 0) {
            if (!jumped)
                name.Length = position + 1 - at;
            // A lone zero byte is the root, which has no label to show: it gets a text of its own,
            // whose 6 characters are counted as one label.
            if (name.Labels == 0) {
                name.Text = "<Root>";
                name.TextLength = 6;
                name.Labels = 1;
            }
            name.Ok = true;
            return name;
        }
        // The 1 is the length byte. A label may end right at `end`, but then the next turn finds
        // no zero byte and fails.
        if (position + 1 + length > end)
            return name;
        // The 1 leaves room for the dot: three labels of 63 make 191 characters, and a fourth of
        // 63 brings them to 255, the most that passes.
        if (name.TextLength + length + 1 > 255)
            return name;
        if (name.Labels > 0) {
            if (wantText)
                name.Text += '.';
            ++name.TextLength;
        }
        if (wantText)
            AppendLabel(name.Text, context.Bytes() + position + 1, length);
        name.TextLength += length;
        ++name.Labels;
        position += 1 + length;
    }
    // The turns ran out before a zero byte, so Ok is still false.
    return name;
}

// One message being read. Positions are offsets in the datagram, as the context wants them;
// message_ is kept because compression pointers count from it, and end_ is one past the last byte.
class TDnsReader
{
public:
    TDnsReader(TDecodeContext &context, std::uint32_t offset, std::uint32_t length)
        : context_(context)
        , message_(offset)
        , end_(offset + length)
    {}

    void Decode();

private:
    // Question and Record take the entry's start in `at` and move it past the entry only when they
    // return true. `first` marks the first entry of its section. Each closes the group it opened
    // on every way out, or later fields would land inside it.
    bool Question(std::uint32_t &at, bool first);
    bool Record(std::uint32_t &at, bool answer, bool first);
    // The record's data as fields; `summary` gets its text, made even when no fields are built
    // if `wanted` (the first answer's, which the summary keeps).
    void RecordData(
        unsigned type, std::uint32_t at, std::uint32_t length, bool wanted, std::string &summary);
    // A name field; false, marked, when the name cannot be read.
    // Its text is made when fields are built or `wanted` (the summary's name).
    bool NameField(
        TFieldKey key, const char *caption, std::uint32_t at, TDnsName &name, bool wanted = false);

    TDecodeContext &context_;
    std::uint32_t message_;
    std::uint32_t end_;
    bool response_ = false;
};

bool TDnsReader::NameField(
    TFieldKey key, const char *caption, std::uint32_t at, TDnsName &name, bool wanted)
{
    // The text costs an allocation for long names, so it is made only when a field or the summary
    // will hold it.
    name = ReadName(context_, message_, end_, at, wanted || context_.Detailed());
    // An unreadable name may have no known length; its field then runs to the end of the message.
    const int field = context_.Add(key, caption, TFieldFormat::Text, at,
                                   name.Length > 0 ? name.Length : end_ - at, 0);
    if (!name.Ok) {
        context_.Problem(field, TFieldProblem::BadName,
                         "nombre ilegible: sale del mensaje, vuelve hacia delante o pasa de 255 "
                         "caracteres");
        return false;
    }
    // Without this test the text would be copied into SetText's parameter even with no field to
    // take it.
    if (context_.Detailed())
        context_.SetText(field, name.Text);
    return true;
}

bool TDnsReader::Question(std::uint32_t &at, bool first)
{
    // Opened with length 0, since the end is not known until the name has been read; it is set
    // below.
    const int node = context_.Open("Consulta", at, 0);
    TDnsName name;
    // The first question's name goes to the summary, so its text is made even with no tree.
    if (!NameField(TFieldKey::DnsQueryName, "Nombre", at, name, first)) {
        context_.Close();
        return false;
    }
    context_.Add(TFieldKey::DnsQueryNameLength, "Longitud del nombre", TFieldFormat::Decimal, at,
                 name.Length, name.TextLength);
    context_.Add(TFieldKey::DnsLabelCount, "Etiquetas", TFieldFormat::Decimal, at, name.Length,
                 std::uint64_t(name.Labels));
    const std::uint32_t fixed = at + name.Length;
    // Two limits: the four bytes must have been received and must lie inside this message.
    if (!context_.Holds(fixed, 4) || fixed + 4 > end_) {
        context_.Problem(node, TFieldProblem::MissingBytes,
                         "la consulta termina antes de su tipo y su clase");
        context_.Close();
        return false;
    }
    const unsigned type = context_.U16(fixed);
    const unsigned dnsClass = context_.U16(fixed + 2);
    const int typeField
        = context_.AddNumber(TFieldKey::DnsQueryType, "Tipo", TFieldFormat::Decimal, fixed, 2);
    context_.SetMeaning(typeField, DnsTypeName(type));
    const int classField
        = context_.AddNumber(TFieldKey::DnsQueryClass, "Clase", TFieldFormat::Hex, fixed + 2, 2);
    context_.SetMeaning(classField, ClassName(dnsClass));
    // Looked up again by its index, because the fields added since Open may have moved it. A name
    // of 13 bytes makes the length 13 + 4 = 17.
    if (TPacketField *field = context_.Field(node)) {
        field->Length = fixed + 4 - at;
        const char *className = ClassName(dnsClass);
        field->Text = name.Text + ": tipo " + TypeText(type) + ", clase "
                      + (className != nullptr ? className : std::to_string(dnsClass));
    }
    // Later questions become fields too, but the summary keeps the first alone.
    if (first) {
        TDatagramSummary &summary = context_.Summary();
        summary.DnsName = name.Text;
        summary.DnsQueryType = int(type);
    }
    context_.Close();
    at = fixed + 4;
    return true;
}

// A case returns once it has read data of the form it expects. One whose length does not fit
// breaks out to the plain bytes at the end, as an unknown type does: an A record of 5 bytes is
// shown as data, not as an address.
void TDnsReader::RecordData(
    unsigned type, std::uint32_t at, std::uint32_t length, bool wanted, std::string &summary)
{
    TDnsName name;
    switch (type) {
    case TypeA:
        if (length == 4) {
            context_.AddNumber(TFieldKey::DnsA, "Dirección", TFieldFormat::IPv4, at, 4);
            AppendIPv4(summary, context_.U32(at));
            return;
        }
        break;
    case TypeAaaa:
        if (length == 16) {
            // Added with value 0: AddNumber reads at most four bytes, so the sixteen stay in the
            // datagram and the field points at them.
            context_.Add(TFieldKey::DnsAaaa, "Dirección IPv6", TFieldFormat::IPv6, at, 16, 0);
            AppendIPv6(summary, context_.Bytes() + at);
            return;
        }
        break;
    case TypeCname:
    case TypeNs:
    case TypePtr: {
        // These three hold a single name as their data and differ only in key and caption.
        const TFieldKey key = type == TypeCname ? TFieldKey::DnsCname
                              : type == TypeNs  ? TFieldKey::DnsNs
                                                : TFieldKey::DnsPtr;
        const char *caption = type == TypeCname ? "Nombre canónico"
                              : type == TypeNs  ? "Servidor de nombres"
                                                : "Nombre";
        if (NameField(key, caption, at, name, wanted))
            summary = name.Text;
        return;
    }
    case TypeMx:
        // Two bytes of preference and at least one of name, the root's zero byte.
        if (length >= 3) {
            context_.AddNumber(TFieldKey::DnsMxPreference, "Preferencia", TFieldFormat::Decimal, at,
                               2);
            if (NameField(TFieldKey::DnsMxExchange, "Servidor de correo", at + 2, name, wanted))
                summary = name.Text;
            return;
        }
        break;
    case TypeTxt: {
        std::uint32_t position = at;
        // The data is a run of strings, each after its length byte. Even an empty string moves on
        // by 1, so the loop ends.
        while (position < at + length) {
            const std::uint8_t size = context_.U8(position);
            // A string that claims more than is left is shown as raw bytes up to the record's end:
            // with 10 bytes left, a size of 9 fits and 10 does not.
            if (position + 1 + size > at + length) {
                const int rest = context_.Add(TFieldKey::None, "Texto", TFieldFormat::Bytes,
                                              position, at + length - position, 0);
                context_.Problem(rest, TFieldProblem::BadLength,
                                 "la cadena pasa del final del registro");
                return;
            }
            std::string text;
            AppendLabel(text, context_.Bytes() + position + 1, size);
            const int field = context_.Add(TFieldKey::DnsTxt, "Texto", TFieldFormat::Text, position,
                                           1u + size, 0);
            // The summary text is the first string that is not empty. It must be copied before the
            // move below, which gives the text away.
            if (summary.empty())
                summary = text;
            context_.SetText(field, std::move(text));
            position += 1u + size;
        }
        return;
    }
    default:
        break;
    }
    // Reached by types without a case and by lengths that did not fit; a record with no data adds
    // no field.
    if (length > 0)
        context_.Add(TFieldKey::None, "Datos", TFieldFormat::Bytes, at, length, 0);
}

bool TDnsReader::Record(std::uint32_t &at, bool answer, bool first)
{
    const int node = context_.Open("Registro", at, 0);
    TDnsName name;
    // The owner's name is not in the summary, so without a tree its text stays empty; only the
    // node's text, made for a tree, uses it.
    if (!NameField(TFieldKey::DnsRecordName, "Nombre", at, name)) {
        context_.Close();
        return false;
    }
    const std::uint32_t fixed = at + name.Length;
    // The fixed part is ten bytes: type 2, class 2, lifetime 4 and data length 2.
    if (!context_.Holds(fixed, 10) || fixed + 10 > end_) {
        context_.Problem(node, TFieldProblem::MissingBytes,
                         "el registro termina antes de su tipo, clase, vida y longitud");
        context_.Close();
        return false;
    }
    const unsigned type = context_.U16(fixed);
    const unsigned dnsClass = context_.U16(fixed + 2);
    const std::uint32_t dataLength = context_.U16(fixed + 8);
    const int typeField
        = context_.AddNumber(TFieldKey::DnsRecordType, "Tipo", TFieldFormat::Decimal, fixed, 2);
    context_.SetMeaning(typeField, DnsTypeName(type));
    // An OPT record puts the UDP size it accepts where others have a class, and its next four
    // bytes are no lifetime, so neither is shown as such.
    if (type == TypeOpt) {
        const int size
            = context_.AddNumber(TFieldKey::DnsUdpPayloadSize, "Tamaño de datos UDP admitido",
                                 TFieldFormat::Decimal, fixed + 2, 2);
        context_.SetUnit(size, "bytes");
    } else {
        const int classField = context_.AddNumber(TFieldKey::DnsRecordClass, "Clase",
                                                  TFieldFormat::Hex, fixed + 2, 2);
        context_.SetMeaning(classField, ClassName(dnsClass));
        const int ttl = context_.AddNumber(TFieldKey::DnsRecordTtl, "Tiempo de vida",
                                           TFieldFormat::Decimal, fixed + 4, 4);
        context_.SetUnit(ttl, "s");
    }
    const int lengthField = context_.AddNumber(TFieldKey::DnsRecordLength, "Longitud de los datos",
                                               TFieldFormat::Decimal, fixed + 8, 2);
    const std::uint32_t data = fixed + 10;
    // Checked before RecordData, which reads the data without asking whether it was received.
    if (data + dataLength > end_ || !context_.Holds(data, dataLength)) {
        context_.Problem(lengthField, TFieldProblem::MissingBytes,
                         "los datos del registro pasan del final del mensaje");
        context_.Close();
        return false;
    }
    std::string shown;
    // Only the first answer needs its text when there is no tree.
    RecordData(type, data, dataLength, answer && first, shown);
    if (TPacketField *field = context_.Field(node)) {
        field->Length = data + dataLength - at;
        field->Text = name.Text + ": tipo " + TypeText(type);
        if (type != TypeOpt) {
            const char *className = ClassName(dnsClass);
            field->Text += ", clase ";
            field->Text += className != nullptr ? className : std::to_string(dnsClass);
        }
        if (!shown.empty())
            field->Text += ", " + shown;
    }
    // This is the first answer as it comes: when a CNAME precedes the address, the summary gets
    // the canonical name. Data of a type with no text leaves it empty.
    if (answer && first) {
        TDatagramSummary &summary = context_.Summary();
        if (summary.DnsAnswer.empty())
            summary.DnsAnswer = shown;
    }
    context_.Close();
    // Moved by the length the record declares, not by what RecordData read, so a bad name or
    // string inside the data does not stop the records after it.
    at = data + dataLength;
    return true;
}

void TDnsReader::Decode()
{
    TDatagramSummary &summary = context_.Summary();
    // Set before the length is checked, so a message cut inside its header still counts as DNS.
    summary.Dns = true;
    const int root
        = context_.Open("Sistema de nombres de dominio (DNS)", message_, end_ - message_);
    // Past this test the whole header can be read without further checks.
    if (end_ - message_ < 12) {
        context_.Problem(root, TFieldProblem::MissingBytes,
                         "el mensaje DNS es más corto que su cabecera de 12 bytes");
        context_.Close();
        return;
    }
    const std::uint32_t at = message_;
    const std::uint16_t flags = context_.U16(at + 2);
    response_ = (flags & 0x8000) != 0;
    summary.DnsResponse = response_;
    if (context_.Detailed())
        context_.SetText(root, response_ ? "respuesta" : "consulta");
    const int id = context_.AddNumber(TFieldKey::DnsId, "Identificador", TFieldFormat::Hex, at, 2);
    (void)id;
    const int flagsField
        = context_.AddNumber(TFieldKey::DnsFlags, "Indicadores", TFieldFormat::Hex, at + 2, 2);
    context_.SetMeaning(flagsField, response_ ? "respuesta" : "consulta");
    if (context_.Detailed()) {
        // Nest puts what follows under the last field added, so nothing may be added between the
        // flags and this call.
        context_.Nest();
        // Each flag is read from the same two bytes through its mask. A value of 0x8180 gives a
        // response with recursion asked for and available, operation 0 and response code 0.
        const auto bit = [&](TFieldKey key, const char *caption, std::uint32_t mask) {
            context_.AddNumber(key, caption, TFieldFormat::Boolean, at + 2, 2, mask);
        };
        bit(TFieldKey::DnsFlagResponse, "Respuesta", 0x8000);
        const int opcode = context_.AddNumber(TFieldKey::DnsFlagOpcode, "Código de operación",
                                              TFieldFormat::Decimal, at + 2, 2, 0x7800);
        context_.SetMeaning(opcode, OpcodeName((flags >> 11) & 0xF));
        // Authority, available recursion and the response code mean something in a response only,
        // so a query leaves them out.
        if (response_)
            bit(TFieldKey::DnsFlagAuthoritative, "Respuesta con autoridad", 0x0400);
        bit(TFieldKey::DnsFlagTruncated, "Truncado", 0x0200);
        bit(TFieldKey::DnsFlagRecursionDesired, "Recursión pedida", 0x0100);
        if (response_)
            bit(TFieldKey::DnsFlagRecursionAvailable, "Recursión disponible", 0x0080);
        bit(TFieldKey::DnsFlagZ, "Z (reservado)", 0x0040);
        // A query names the AD bit only when it is set, as tshark does.
        if (response_ || (flags & 0x0020))
            bit(TFieldKey::DnsFlagAuthenticated, "Datos autenticados", 0x0020);
        bit(TFieldKey::DnsFlagCheckingDisabled, "Sin comprobar (CD)", 0x0010);
        if (response_) {
            const int rcode = context_.AddNumber(TFieldKey::DnsFlagRcode, "Código de respuesta",
                                                 TFieldFormat::Decimal, at + 2, 2, 0x000F);
            context_.SetMeaning(rcode, RcodeName(flags & 0xF));
        }
        context_.Close();
    }
    // Outside the block above so that a summary-only decoding gets it too; a query leaves it at
    // -1.
    if (response_)
        summary.DnsRcode = flags & 0xF;
    // The counts are what the sender claims, in the order of the sections. The loop below relies
    // on the bytes instead, so a count of 65535 in a short message stops at its end.
    const unsigned counts[4]
        = {context_.U16(at + 4), context_.U16(at + 6), context_.U16(at + 8), context_.U16(at + 10)};
    context_.AddNumber(TFieldKey::DnsQuestionCount, "Consultas", TFieldFormat::Decimal, at + 4, 2);
    context_.AddNumber(TFieldKey::DnsAnswerCount, "Respuestas", TFieldFormat::Decimal, at + 6, 2);
    context_.AddNumber(TFieldKey::DnsAuthorityCount, "Registros de autoridad",
                       TFieldFormat::Decimal, at + 8, 2);
    context_.AddNumber(TFieldKey::DnsAdditionalCount, "Registros adicionales",
                       TFieldFormat::Decimal, at + 10, 2);

    static const char *const Sections[4]
        = {"Consultas", "Respuestas", "Servidores de autoridad", "Registros adicionales"};
    std::uint32_t position = at + 12;
    for (int section = 0; section < 4; ++section) {
        // An empty section gets no group.
        if (counts[section] == 0)
            continue;
        const int group = context_.Open(Sections[section], position, 0);
        bool ok = true;
        for (unsigned i = 0; ok && i < counts[section]; ++i) {
            // The message ended between two entries. An entry cut in the middle is reported by
            // Question or Record, on the field where it broke.
            if (position >= end_) {
                context_.Problem(group, TFieldProblem::MissingBytes,
                                 "el mensaje termina tras " + std::to_string(i) + " de sus "
                                     + std::to_string(counts[section]) + " entradas");
                ok = false;
                break;
            }
            // Section 0 holds questions, which have no lifetime or data; the rest hold records.
            // Only section 1 is marked as answers, so authority and additional records never reach
            // the summary's answer.
            ok = section == 0 ? Question(position, i == 0) : Record(position, section == 1, i == 0);
        }
        // The group covers the entries read whole: a failed one left position at its own start.
        if (TPacketField *field = context_.Field(group))
            field->Length = position - field->Offset;
        context_.Close();
        // Sections follow one another with no offsets of their own, so after a failure the next
        // one cannot be found.
        if (!ok)
            break;
    }
    context_.Close();
}

} // namespace

// The range given must have been received: names are checked against its end alone.
void DecodeDns(TDecodeContext &context, std::uint32_t offset, std::uint32_t length)
{
    TDnsReader(context, offset, length).Decode();
}
