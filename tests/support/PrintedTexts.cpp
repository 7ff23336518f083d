#include "support/PrintedTexts.h"

#include "support/ExternalTools.h"

#include <QRegularExpression>

namespace vrmx::test {

QString pdfLayoutText(const QString& pdf, int page)
{
    return runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"),
                                                     QString::number(page), QStringLiteral("-l"),
                                                     QString::number(page), pdf, QStringLiteral("-")});
}

QList<PdfWord> pdfWords(const QString& pdf, int page)
{
    const QString html = runProgram(QStringLiteral("pdftotext"),
                                    {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                     QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<PdfWord> words;
    for (const QRegularExpressionMatch& m : word.globalMatch(html)) {
        const QPointF from(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF to(m.captured(3).toDouble(), m.captured(4).toDouble());
        QString text = m.captured(5);
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
            .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        words.append({text, QRectF(from, to)});
    }
    return words;
}

QString namesOnTheirRow(const QString& text, const QString& key, const QStringList& names)
{
    const QStringList lines = text.split(u'\n');
    QStringList holding;
    for (const QString& line : lines)
        if (line.contains(key))
            holding << line;
    const auto wrong = [&](const QString& what) { return what + QStringLiteral(" in:\n") + text; };
    if (holding.size() != 1)
        return wrong(QStringLiteral("%1 lines hold “%2”").arg(holding.size()).arg(key));
    const QString& row = holding.first();
    for (QString name : names) {
        name.remove(u' ');
        if (row.contains(name))
            continue;
        // The longest start of the name that the row shows before "…"; a
        // rest of three characters or more on a line without the whole name
        // is a second line of it.
        qsizetype shown = name.size() - 1;
        while (shown > 0 && !row.contains(name.first(shown) + u'…'))
            --shown;
        if (shown == 0)
            return wrong(QStringLiteral("“%1” is neither whole nor its start with “…” on “%2”").arg(name, row));
        if (name.at(shown - 1).isHighSurrogate())
            return wrong(QStringLiteral("“%1” is cut inside a character on “%2”").arg(name, row));
        const QString rest = name.mid(shown);
        for (const QString& line : lines)
            if (rest.size() >= 3 && line.contains(rest) && !line.contains(name))
                return wrong(QStringLiteral("the rest of “%1”, “%2”, is printed on “%3”").arg(name, rest, line));
    }
    return QString();
}

} // namespace vrmx::test
