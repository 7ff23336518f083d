/*
 * Reads printed PDFs back the way a test compares them. The poppler tool pdftotext, run through
 * runProgram, gives a page's text with its layout, or every word with its box, which is parsed out
 * of the tool's -bbox HTML with a regular expression. crossReferenceFaults reads the file's raw
 * bytes to check the cross-reference table and each stream's length. namesOnTheirRow works on
 * layout text and checks that each long name stays on its row, whole or cut short with "…".
 */
#include "support/PrintedTexts.h"

#include "support/ExternalTools.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>

namespace vrmx::test {

QString pdfLayoutText(const QString& pdf, int page)
{
    // -f and -l name the same page, so only that page is read; "-" sends the text to standard
    // output, which runProgram returns.
    return runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"),
                                                     QString::number(page), QStringLiteral("-l"),
                                                     QString::number(page), pdf, QStringLiteral("-")});
}

QList<PdfWord> pdfWords(const QString& pdf, int page)
{
    const QString html = runProgram(QStringLiteral("pdftotext"),
                                    {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                     QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    // Coordinates are in points, yMin the top of the word's box measured from the page's top.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<PdfWord> words;
    for (const QRegularExpressionMatch& m : word.globalMatch(html)) {
        const QPointF from(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF to(m.captured(3).toDouble(), m.captured(4).toDouble());
        QString text = m.captured(5);
        // The tool's HTML escapes these four characters in a word's text; they are turned back
        // into the characters printed.
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
            .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        words.append({text, QRectF(from, to)});
    }
    return words;
}

QString crossReferenceFaults(const QString& pdf)
{
    QFile file(pdf);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read ") + pdf;
    const QByteArray bytes = file.readAll();
    const qsizetype start = bytes.lastIndexOf("startxref");
    if (start < 0)
        return QStringLiteral("no startxref");
    // The offset is the number that follows the nine characters of "startxref", on the first line
    // of up to 24 bytes read after them.
    const qsizetype xref = bytes.mid(start + 9, 24).trimmed().split('\n').first().trimmed().toLongLong();
    if (!bytes.sliced(xref).startsWith("xref"))
        return QStringLiteral("startxref %1 does not point at xref").arg(xref);
    // The section's first line is "xref", the second "first count": "0 12" lists objects 0 to 11.
    const QList<QByteArray> head = bytes.mid(xref, 64).split('\n');
    const QList<QByteArray> range = head.value(1).trimmed().split(' ');
    const int count = range.value(1).toInt();
    // The entries start after those two lines, each with its one newline byte.
    const qsizetype entries = xref + head.value(0).size() + 1 + head.value(1).size() + 1;
    QMap<int, qsizetype> offsets;
    for (int i = 0; i < count; ++i) {
        // Each entry is 20 bytes: a 10-digit offset, a blank, a 5-digit generation, a blank, then
        // 'n' for an object in use or 'f' for a free one at index 17, then two bytes of line end.
        const QByteArray entry = bytes.mid(entries + 20 * qsizetype(i), 20);
        if (entry.at(17) != 'n')
            continue;
        const qsizetype at = entry.left(10).toLongLong();
        // Entry i stands for object first + i, so with first 0 entry 3 must point at "3 0 obj".
        const QByteArray object = QByteArray::number(i + range.value(0).toInt()) + " 0 obj";
        if (!bytes.sliced(at).startsWith(object))
            return QStringLiteral("object %1 is not at %2").arg(i).arg(at);
        offsets.insert(i, at);
    }
    // Each stream as long as its /Length says, given directly or by an
    // object of its own.
    static const QRegularExpression length(QStringLiteral("/Length (\\d+)( 0 R)?"));
    // Only objects whose "stream" keyword comes before their "endobj" hold a stream.
    for (auto it = offsets.cbegin(); it != offsets.cend(); ++it) {
        const qsizetype end = bytes.indexOf("endobj", it.value());
        const qsizetype stream = bytes.indexOf("stream", it.value());
        if (stream < 0 || stream > end)
            continue;
        const QRegularExpressionMatch m = length.match(QString::fromLatin1(bytes.mid(it.value(), stream - it.value())));
        if (!m.hasMatch())
            return QStringLiteral("the stream of object %1 has no /Length").arg(it.key());
        qsizetype n = m.captured(1).toLongLong();
        // "/Length 7 0 R" names object 7: its own offset is looked up and the number after its
        // "obj" read as the length.
        if (m.capturedLength(2) > 0) {
            const QByteArray held = bytes.mid(offsets.value(int(n), -1), 64);
            n = held.mid(held.indexOf("obj") + 3).trimmed().split('\n').first().trimmed().toLongLong();
        }
        // The data starts after the six letters of "stream" and its line end, CR LF (2 bytes) or
        // LF (1).
        const qsizetype data = stream + 6 + (bytes.at(stream + 6) == '\r' ? 2 : 1);
        // After exactly n data bytes only blanks may come before "endstream".
        if (!bytes.mid(data + n, 12).trimmed().startsWith("endstream"))
            return QStringLiteral("the stream of object %1 is not %2 bytes long").arg(it.key()).arg(n);
    }
    return QString();
}

QString namesOnTheirRow(const QString& text, const QString& key, const QStringList& names)
{
    const QStringList lines = text.split(u'\n');
    QStringList holding;
    for (const QString& line : lines)
        if (line.contains(key))
            holding << line;
    const auto wrong = [&](const QString& what) { return what + QStringLiteral(" in:\n") + text; };
    // Exactly one line may hold the key; none or two make the row unclear.
    if (holding.size() != 1)
        return wrong(QStringLiteral("%1 lines hold “%2”").arg(holding.size()).arg(key));
    const QString& row = holding.first();
    for (QString name : names) {
        // Blanks are taken out of the name as the header's text has them taken out, so the two
        // compare.
        name.remove(u' ');
        if (row.contains(name))
            continue;
        // The longest start of the name that the row shows before "…"; a
        // rest of three characters or more on a line without the whole name
        // is a second line of it.
        qsizetype shown = name.size() - 1;
        // Counts down from one character short of the whole name: for "ABCDEFG" shown as "ABCD…",
        // shown ends at 4 and the rest is "EFG".
        while (shown > 0 && !row.contains(name.first(shown) + u'…'))
            --shown;
        if (shown == 0)
            return wrong(QStringLiteral("“%1” is neither whole nor its start with “…” on “%2”").arg(name, row));
        // A start ending on the first half of a surrogate pair means "…" was put in the middle of
        // one character.
        if (name.at(shown - 1).isHighSurrogate())
            return wrong(QStringLiteral("“%1” is cut inside a character on “%2”").arg(name, row));
        const QString rest = name.mid(shown);
        // A rest of three characters or more found on a line without the whole name means the name
        // went on to a second line; shorter rests are too likely to appear by chance.
        for (const QString& line : lines)
            if (rest.size() >= 3 && line.contains(rest) && !line.contains(name))
                return wrong(QStringLiteral("the rest of “%1”, “%2”, is printed on “%3”").arg(name, rest, line));
    }
    return QString();
}

} // namespace vrmx::test
