// SPDX-License-Identifier: MIT
#pragma once

// The contracts of the field decoder on a datagram, shared by the fuzz targets: decoded from
// the fuzzer's own exact-size buffer (so that any read past the bytes received is reported),
// with the TCP flows kept across inputs as the console keeps them:
// - every field lies inside the received bytes, and the tree's links hold;
// - the field under each byte covers that byte;
// - the summary made without a tree says what the tree's decoding says (problems, Info);
// - the detail text and the JSON line are made, the line one line of one JSON object.
#include "fuzzrows.h"

#include "capture/ipv6header.h"
#include "owners/flowkey.h"

#include "packets/decoding/datagramdecoder.h"
#include "packets/decoding/detailtext.h"
#include "packets/decoding/fieldtext.h"
#include "packets/decoding/infotext.h"
#include "packets/decoding/jsonlineformat.h"
#include "packets/decoding/tcpsequencetable.h"
#include "packets/packetfields.h"

#include <QJsonDocument>

namespace fuzzfields {

// The walk through an IPv6 datagram's extension headers ends inside the bytes, and the
// destination it finds for the checksum lies in them; the flow key's ports come from there.
inline void CheckIPv6Walk(const std::uint8_t *bytes, std::size_t length)
{
    using fuzzrows::Require;
    const TIPv6Walk walk = WalkIPv6(bytes, length);
    if (walk.Protocol >= 0)
        Require(walk.UpperOffset >= 40 && walk.UpperOffset <= length,
                "the upper header begins inside the bytes", QString::number(walk.UpperOffset));
    if (walk.FinalDestination != nullptr)
        Require(walk.FinalDestination >= bytes + 24 && walk.FinalDestination + 16 <= bytes + length,
                "the final destination lies inside the bytes");
    // A frame that says IPv6 may hold other bytes: the flow key goes by the version.
    const bool version6 = length > 0 && (bytes[0] >> 4) == 6;
    if (const std::optional<TFlowKey> key = version6 ? FlowKeyOf(bytes, length) : std::nullopt)
        Require(walk.Protocol == key->Protocol && !walk.LaterFragment()
                    && walk.UpperOffset + 4 <= length,
                "a flow's ports lie inside the bytes");
}

inline void CheckDecoding(const std::uint8_t *bytes, std::size_t length, std::int64_t timestampUs)
{
    using fuzzrows::Require;
    static TTcpSequenceTable flows;
    static TFieldTree tree;
    static TDatagramSummary summary;
    static TJsonLineFormat json;
    // The flows stay bounded however long the run.
    if (flows.Directions() > 100000)
        flows.Clear();
    const TDatagramDecoder decoder(&flows);
    decoder.Decode(bytes, length, tree, summary);

    for (int index = 0; index < tree.Count(); ++index) {
        const TPacketField &field = tree.At(index);
        const QString where
            = QString::number(index) + QStringLiteral(" ") + QString::fromUtf8(field.Name);
        Require(field.Offset <= length && field.Length <= length - field.Offset,
                "every field lies inside the received bytes", where);
        Require(field.Parent < index && field.End > index && field.End <= tree.Count(),
                "a field follows its parent and holds its descendants", where);
        Require(field.Depth == (field.Parent < 0 ? 0 : tree.At(field.Parent).Depth + 1),
                "a field is one level below its parent", where);
        Require(field.Problem == TFieldProblem::None || !field.Detail.empty(),
                "a problem says what it is", where);
        Require(!FieldLine(field, tree).empty(), "every field has a line", where);
    }
    for (std::size_t offset = 0; offset < length; offset += 1 + offset / 64) {
        const int found = tree.InnermostAt(std::uint32_t(offset));
        if (found >= 0) {
            const TPacketField &field = tree.At(found);
            Require(offset >= field.Offset && offset - field.Offset < field.Length,
                    "the field under a byte covers it", QString::number(offset));
        }
    }
    Require(tree.ProblemCount() <= summary.Problems, "each problem marked is counted");

    TDatagramSummary alone;
    decoder.Summarize(bytes, length, alone, true);
    Require(alone.Problems == summary.Problems, "the summary alone counts the same problems");
    Require(InfoText(alone) == InfoText(summary), "the summary alone gives the same Info",
            QString::fromStdString(InfoText(alone)) + QStringLiteral(" | ")
                + QString::fromStdString(InfoText(summary)));

    std::string text;
    AppendDetailText(text, tree, "", "  ");
    Require(tree.Count() == 0 || !text.empty(), "the detail text has the tree's lines");
    std::string line;
    json.Append(line, DecodeFields(bytes, length, timestampUs), tree, summary);
    Require(line.size() > 2 && line.back() == '\n' && line.find('\n') == line.size() - 1,
            "the JSON export is one line");
    QJsonParseError error;
    const QJsonDocument document
        = QJsonDocument::fromJson(QByteArray(line.data(), qsizetype(line.size())), &error);
    Require(error.error == QJsonParseError::NoError && document.isObject(),
            "the JSON export is one object", error.errorString());
}

} // namespace fuzzfields
