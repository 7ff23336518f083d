#include "core/ui/report/ReportPrinter.h"

#include "core/OneLine.h"
#include "core/report/PageChoice.h"
#include "core/report/PdfFile.h"
#include "core/report/PdfText.h"
#include "core/report/PrintQueue.h"
#include "core/report/ReportFormat.h"
#include "core/report/ReportPlan.h"
#include "core/ui/Messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPageLayout>
#include <QPageRanges>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintEngine>
#include <QPrinter>
#include <QRawFont>
#include <QSet>
#include <QTemporaryDir>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <vector>

namespace vrmx::report {

namespace {

constexpr double kMmPerTwip = 25.4 / 1440;
constexpr double kSideMarginMm = 4;
constexpr double kTopBottomMarginMm = 12.7;
constexpr int kLineTwips = 10; // half a point: the thin rule of the printouts

// What the text layer of a PDF print names differently from the print.
// Qt's PDF writer names the character behind each glyph in the font's
// ToUnicode map by the lowest code point that maps to the glyph. Noto CJK
// maps the Kangxi and supplementary radicals (U+2E80–U+2FDF) to the glyphs
// of the ideographs they stand for, so 页 and 金 would be read back from the
// file as ⻚ and ⾦: the ideograph sharing each radical's glyph, from the
// printing font itself. A control character never prints (oneLine makes it
// a blank), so one named is the blank sharing its glyph.
const QHash<char16_t, char16_t>& namedInstead()
{
    static const QHash<char16_t, char16_t> map = [] {
        QHash<char16_t, char16_t> result;
        for (char16_t c = 1; c < 0x20; ++c)
            result.insert(c, u' ');
        const QRawFont font = QRawFont::fromFont(mapFont(FontSpec {}));
        if (!font.isValid())
            return result;
        QHash<quint32, char16_t> firstIdeograph;
        for (char16_t uc = 0x4E00; uc <= 0x9FFF; ++uc) {
            const QList<quint32> glyphs = font.glyphIndexesForString(QString(QChar(uc)));
            if (!glyphs.isEmpty() && glyphs.first() != 0 && !firstIdeograph.contains(glyphs.first()))
                firstIdeograph.insert(glyphs.first(), uc);
        }
        for (char16_t uc = 0x2E80; uc <= 0x2FDF; ++uc) {
            const QList<quint32> glyphs = font.glyphIndexesForString(QString(QChar(uc)));
            if (!glyphs.isEmpty() && firstIdeograph.contains(glyphs.first()))
                result.insert(uc, firstIdeograph.value(glyphs.first()));
        }
        return result;
    }();
    return map;
}

// A face's PostScript name, which Qt's PDF writer gives its font as
// BaseFont (blanks as "_"): name 6 of its "name" table.
QByteArray postscriptName(const QRawFont& face)
{
    const QByteArray table = face.fontTable("name");
    const auto u16 = [&](qsizetype at) {
        return at + 2 <= table.size() ? quint16(quint8(table[at]) << 8 | quint8(table[at + 1])) : quint16(0);
    };
    const qsizetype strings = u16(4);
    for (qsizetype r = 6, count = u16(2); count > 0 && r + 12 <= table.size(); r += 12, --count) {
        const quint16 platform = u16(r), id = u16(r + 6), length = u16(r + 8), offset = u16(r + 10);
        if (id != 6 || strings + offset + length > table.size())
            continue;
        QByteArray name;
        if (platform == 0 || platform == 3) {
            for (qsizetype i = 0; i + 1 < length; i += 2)
                name += char(u16(strings + offset + i));
        } else {
            name = table.sliced(strings + offset, length);
        }
        return name.replace(' ', '_');
    }
    return QByteArray();
}

// The characters outside the Basic Multilingual Plane that a print to a
// PDF file draws, per face in the order their glyphs are first drawn. Qt's
// PDF writer names none of them in its ToUnicode maps (it looks for the
// characters of a glyph in that plane alone) and numbers a face's glyphs
// in the order they are first drawn; repairTextLayer names them from this.
class AstralGlyphs {
public:
    // A text drawn in `face` alone (a glyph run).
    void drawn(const QRawFont& face, const QString& text)
    {
        if (!firstTime(face.familyName() + u'\n' + face.styleName(), text))
            return;
        for (qsizetype i = 0; i + 1 < text.size(); ++i)
            if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) {
                note(face, text.sliced(i, 2));
                ++i;
            }
    }

    // A text drawn as a text in `font`, whose own face is `face`: each
    // character the face lacks is drawn in the fallback face Qt picks for
    // it there, as a layout of the text shows.
    void drawn(const QRawFont& face, const QString& text, const QFont& font, QPaintDevice* device)
    {
        if (!firstTime(font.key(), text))
            return;
        std::optional<QList<QGlyphRun>> runs;
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (!text[i].isHighSurrogate() || !text[i + 1].isLowSurrogate())
                continue;
            const QString c = text.sliced(i++, 2);
            if (face.supportsCharacter(QChar::surrogateToUcs4(c[0], c[1]))) {
                note(face, c);
                continue;
            }
            if (!runs) {
                QTextLayout layout(text, font, device);
                layout.beginLayout();
                layout.createLine();
                layout.endLayout();
                runs = layout.glyphRuns();
            }
            for (const QGlyphRun& run : *runs) {
                const QList<quint32> glyph = run.rawFont().glyphIndexesForString(c);
                if (!glyph.isEmpty() && glyph.first() != 0 && run.glyphIndexes().contains(glyph.first())) {
                    note(run.rawFont(), c);
                    break;
                }
            }
        }
    }

    const QHash<QByteArray, QList<char32_t>>& byFace() const { return m_byFace; }

private:
    // A text drawn again in the same font draws no glyph for the first time:
    // a name repeated down a column is looked at once.
    bool firstTime(const QString& font, const QString& text)
    {
        const QString key = font + u'\n' + text;
        if (m_texts.contains(key))
            return false;
        m_texts.insert(key);
        return true;
    }

    void note(const QRawFont& face, const QString& c)
    {
        const QList<quint32> glyph = face.glyphIndexesForString(c);
        if (glyph.isEmpty() || glyph.first() == 0)
            return;
        const QString key = face.familyName() + u'\n' + face.styleName();
        auto name = m_names.constFind(key);
        if (name == m_names.constEnd())
            name = m_names.insert(key, postscriptName(face));
        if (!name->isEmpty() && !m_seen[*name].contains(glyph.first())) {
            m_seen[*name].insert(glyph.first());
            m_byFace[*name].append(QChar::surrogateToUcs4(c[0], c[1]));
        }
    }

    QSet<QString> m_texts;
    QHash<QString, QByteArray> m_names;
    QHash<QByteArray, QSet<quint32>> m_seen;
    QHash<QByteArray, QList<char32_t>> m_byFace;
};

// The rules of a page joined where they meet end to end on one line (the
// column rules of consecutive detail rows make one rule down the page): the
// same marks with a fraction of the drawing.
QList<QLineF> joined(const QList<QLineF>& lines)
{
    constexpr double Close = 0.01;
    QList<QLineF> result;
    QList<QLineF> vertical, horizontal;
    for (const QLineF& l : lines) {
        if (std::abs(l.x1() - l.x2()) < Close)
            vertical.append(l.y1() <= l.y2() ? l : QLineF(l.p2(), l.p1()));
        else if (std::abs(l.y1() - l.y2()) < Close)
            horizontal.append(l.x1() <= l.x2() ? l : QLineF(l.p2(), l.p1()));
        else
            result.append(l);
    }
    // Along x (vertical rules) or y (horizontal ones): sorted by their line,
    // then by their start, and merged while one reaches the next.
    const auto merge = [&](QList<QLineF>& list, bool isVertical) {
        const auto across = [isVertical](const QLineF& l) { return isVertical ? l.x1() : l.y1(); };
        const auto from = [isVertical](const QLineF& l) { return isVertical ? l.y1() : l.x1(); };
        const auto to = [isVertical](const QLineF& l) { return isVertical ? l.y2() : l.x2(); };
        std::sort(list.begin(), list.end(), [&](const QLineF& a, const QLineF& b) {
            return across(a) != across(b) ? across(a) < across(b) : from(a) < from(b);
        });
        for (qsizetype i = 0; i < list.size();) {
            QLineF run = list.at(i);
            qsizetype j = i + 1;
            while (j < list.size() && std::abs(across(list.at(j)) - across(run)) < Close
                && from(list.at(j)) <= to(run) + Close) {
                if (to(list.at(j)) > to(run))
                    run = isVertical ? QLineF(run.p1(), QPointF(run.x2(), list.at(j).y2()))
                                     : QLineF(run.p1(), QPointF(list.at(j).x2(), run.y2()));
                ++j;
            }
            result.append(run);
            i = j;
        }
    };
    merge(vertical, true);
    merge(horizontal, false);
    return result;
}

bool sameFont(const FontSpec& a, const FontSpec& b)
{
    return a.family == b.family && a.points == b.points && a.bold == b.bold && a.italic == b.italic
        && a.underline == b.underline;
}

// A font on the printing device with what the painting needs of it: its line
// height, ascent and descent, and the advance of every character met so far.
// A printout draws hundreds of thousands of short texts in a handful of
// fonts; the width of a text is the sum of its characters' advances (the
// fonts are set unshaped), known without laying the text out.
//
// On a PDF, the plain texts of a page that the font has every glyph for are
// drawn together at the end of the page, as one run of glyphs placed by
// their advances: the page then writes and compresses one text object per
// font instead of one per text, with the same marks on the paper. A text
// with a character the font lacks (drawn in a fallback face), and bold,
// italic or underlined ones, are drawn as texts.
struct DeviceFont {
    FontSpec spec;
    QFont font;
    QFontMetricsF metrics;
    double height = 0;
    QHash<char32_t, double> advances;
    bool runs = false; // plain texts go into the page's glyph run
    QRawFont raw;
    QList<quint32> glyphs;
    QList<QPointF> positions;
    QStringList astralTexts; // the run's texts with a character outside the plane

    DeviceFont(const FontSpec& s, QPaintDevice* d, bool glyphRuns)
        : spec(s)
        , font(mapFont(s), d)
        , metrics(font, d)
        , height(metrics.height())
        , runs(glyphRuns && !s.bold && !s.italic && !s.underline)
        , device(d)
    {
        if (runs) {
            raw = QRawFont::fromFont(font);
            runs = raw.isValid();
        }
    }

    // The font's own face (not a fallback one).
    const QRawFont& face()
    {
        if (!raw.isValid())
            raw = QRawFont::fromFont(font);
        return raw;
    }

    // Adds a text on its baseline from `at` to the page's run; false when
    // it is to be drawn as a text.
    bool collect(const QString& text, QPointF at, bool astral)
    {
        if (!runs)
            return false;
        const QList<quint32> indexes = raw.glyphIndexesForString(text);
        if (indexes.isEmpty() || indexes.contains(0u))
            return false;
        const QList<QPointF> steps = raw.advancesForGlyphIndexes(indexes, QRawFont::KernedAdvances);
        for (qsizetype i = 0; i < indexes.size(); ++i) {
            glyphs.append(indexes[i]);
            positions.append(at);
            at += steps[i];
        }
        if (astral)
            astralTexts.append(text);
        return true;
    }

    // Draws the page's run.
    void flush(QPainter& painter, AstralGlyphs* astral)
    {
        if (glyphs.isEmpty())
            return;
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        painter.drawGlyphRun(QPointF(0, 0), run);
        glyphs.clear();
        positions.clear();
        if (astral)
            for (const QString& text : std::as_const(astralTexts))
                astral->drawn(raw, text);
        astralTexts.clear();
    }

    // The width of a text as the sum of its characters' advances; a
    // character outside the Basic Multilingual Plane (a surrogate pair) is
    // one character with one advance, and `astral` tells whether there is
    // one.
    double width(const QString& text, bool& astral)
    {
        double w = 0;
        const QChar* s = text.constData();
        const qsizetype n = text.size();
        bool pairs = false;
        for (qsizetype i = 0; i < n; ++i) {
            const bool pair = s[i].isHighSurrogate() && i + 1 < n && s[i + 1].isLowSurrogate();
            const char32_t c = pair ? QChar::surrogateToUcs4(s[i], s[i + 1]) : s[i].unicode();
            auto it = advances.constFind(c);
            if (it == advances.constEnd())
                it = advances.insert(
                    c, pair ? metrics.horizontalAdvance(QString(s + i, 2)) : metrics.horizontalAdvance(s[i]));
            w += *it;
            i += pair;
            pairs |= pair;
        }
        astral = pairs;
        return w;
    }

    // A text wider than the `room` of its box, `wide` in this font, on one
    // line. A name is set smaller to fit, down to NamesScale of its size,
    // and beyond that prints its start ending in "…". A figure (isFigure)
    // is never cut: smaller down to NamesScale as it stands, then without
    // its grouping commas from its full size down to NamesScale, then
    // without them as small as it needs. A room narrower than "…" prints
    // "…". Kept for every text and room met, as a long name repeats down a
    // column.
    struct Fit {
        QFont font;
        QString text;
        double width = 0;
        double ascent = 0;
        double descent = 0;
    };
    const Fit& fit(const QString& text, double room, double wide)
    {
        constexpr double NamesScale = 0.7;
        const std::pair key(text, qint64(std::llround(room * 64)));
        if (const auto it = fits.constFind(key); it != fits.constEnd())
            return *it;
        Fit f;
        f.font = font;
        f.text = text;
        // Fonts come in whole device pixels: the size goes down a pixel at
        // a time from where the advances say it fits, to the floor.
        const int full = qRound(font.pointSizeF() * device->logicalDpiY() / 72);
        const int names = int(std::ceil(full * NamesScale - 0.001));
        const auto largestFitting = [&](const QString& t, int pixels, int floor, double& w) {
            QFont smaller = font;
            while (w > room && pixels > floor) {
                pixels = std::max(floor, std::min(pixels - 1, int(pixels * room / w)));
                smaller.setPixelSize(pixels);
                w = QFontMetricsF(smaller, device).horizontalAdvance(t);
            }
            return pixels;
        };
        int pixels = largestFitting(text, full, names, wide);
        if (wide > room && isFigure(text)) {
            if (QString bare = QString(text).remove(u','); bare.size() < text.size()) {
                double bareWide = metrics.horizontalAdvance(bare);
                pixels = largestFitting(bare, full, names, bareWide);
                f.text = bare;
                wide = bareWide;
            }
            pixels = largestFitting(f.text, pixels, 1, wide);
            if (wide > room) {
                // Narrower than a figure at a pixel: a name's "…".
                f.text = text;
                pixels = names;
            }
        }
        if (pixels < full)
            f.font.setPixelSize(pixels);
        const QFontMetricsF smaller(f.font, device);
        if (wide > room) {
            f.text = smaller.elidedText(text, Qt::ElideRight, room);
            if (f.text.isEmpty())
                f.text = QStringLiteral("…");
            wide = smaller.horizontalAdvance(f.text);
        }
        f.width = wide;
        f.ascent = smaller.ascent();
        f.descent = smaller.descent();
        return *fits.insert(key, f);
    }

    QPaintDevice* device = nullptr;
    QHash<std::pair<QString, qint64>, Fit> fits;
};

} // namespace

QFont mapFont(const FontSpec& spec)
{
    static const QHash<QString, QString> faces {
        { QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC") },
        { QStringLiteral("楷体_GB2312"), QStringLiteral("AR PL UKai CN") },
        { QStringLiteral("楷体"), QStringLiteral("AR PL UKai CN") },
    };
    QFont font(faces.value(spec.family, spec.family));
    font.setPointSizeF(spec.points);
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    // Unshaped, a run like "CG-2024" keeps the glyphs of the font's character
    // map, which the PDF's text layer can name; shaped, Noto CJK gives the
    // digits after Latin letters alternate glyphs that read back as nothing.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// Where a text `width` wide that fits its box starts on its baseline: at the
// box's side or centre, the middle of the font's height on the box's middle.
QPointF textOrigin(double ascent, double descent, const QRectF& box, Qt::Alignment h, double width)
{
    const double x = h & Qt::AlignLeft ? box.left()
        : h & Qt::AlignRight           ? box.right() - width
                                       : box.center().x() - width / 2;
    return QPointF(x, box.center().y() + (ascent - descent) / 2);
}

PaperChoice fitToPaper(const QPageLayout& chosen, QSizeF page)
{
    QPageLayout mm = chosen;
    mm.setUnits(QPageLayout::Millimeter);
    const QMarginsF least = mm.minimumMargins();
    const QSizeF paper = chosen.pageSize().size(QPageSize::Millimeter);
    const bool landscape = chosen.orientation() == QPageLayout::Landscape;
    const double side = std::max({ kSideMarginMm, least.left(), least.right() });
    const double ends = std::max({ kTopBottomMarginMm, least.top(), least.bottom() });
    PaperChoice choice;
    choice.fit = fitPaper(page.width(), page.height(), landscape ? paper.height() : paper.width(),
        landscape ? paper.width() : paper.height(), side, ends);
    const bool turnedLandscape = landscape != choice.fit.turned;
    const double pageWidth = turnedLandscape ? paper.height() : paper.width();
    const double sides = std::max(side, (pageWidth - page.width() * choice.fit.scale) / 2);
    choice.pageLayout = QPageLayout(chosen.pageSize(), turnedLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(sides, ends, sides, ends), QPageLayout::Millimeter, least);
    choice.told = fitText(choice.fit, chosen.pageSize().name(), landscape);
    return choice;
}

PaperChoice fitToPaper(const QPageLayout& chosen, const Layout& layout)
{
    return fitToPaper(chosen, QSizeF(layout.width() * kMmPerTwip, 0));
}

QPageLayout ownPaper(const Layout& layout)
{
    return fitToPaper(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()), layout).pageLayout;
}

void setUpPrinter(QPrinter& printer, const Layout& layout)
{
    printer.setPageLayout(ownPaper(layout));
    printer.setDocName(layout.jobName());
}

namespace {

// Paints `pages` (indexes of the plan's pages, in the order they go onto the
// paper) onto `printer`, whose printable area holds a page of the plan
// drawn at `scale` of its size, the layout centred across it.
// `astral` collects for a PDF's text layer what the writer leaves unnamed.
void paintPages(QPagedPaintDevice& printer, int resolution, const ReportPlan& plan, const QList<int>& pages,
    double scale, AstralGlyphs* astral)
{
    const Layout& layout = plan.layout();
    const double k = resolution / 1440.0; // device units per twip, before the scale
    const QRectF area = printer.pageLayout().paintRectPixels(resolution);
    const double left = std::max(0.0, (area.width() / scale - layout.width() * k) / 2);
    const bool glyphRuns = static_cast<QPaintDevice&>(printer).paintEngine()->type() == QPaintEngine::Pdf;

    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error(QStringLiteral("无法开始打印%1").arg(layout.caption()).toStdString());
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (scale != 1)
        painter.scale(scale, scale);
    const QPen rule(Qt::black, kLineTwips * k, Qt::SolidLine, Qt::SquareCap);
    // The fonts of the layout on this device, and each control's among them.
    std::vector<std::unique_ptr<DeviceFont>> fonts;
    QHash<const Control*, DeviceFont*> fontOf;
    const auto deviceFont = [&](const Control& c) {
        DeviceFont*& f = fontOf[&c];
        if (!f) {
            for (const auto& known : fonts)
                if (sameFont(known->spec, c.font()))
                    f = known.get();
            if (!f) {
                fonts.push_back(std::make_unique<DeviceFont>(c.font(), painter.device(), glyphRuns));
                f = fonts.back().get();
            }
        }
        return f;
    };

    QList<QLineF> lines;
    for (qsizetype n = 0; n < pages.size(); ++n) {
        const int p = pages.at(n);
        if (n > 0)
            printer.newPage();
        // The rules of the page in one go, then its texts: the page keeps
        // one pen for each instead of changing it for every control.
        lines.clear();
        for (const Band& band : plan.page(p)) {
            const Section& section = layout.section(band.section);
            const double top = band.top * k;
            for (int j = 1; j <= section.count(); ++j) {
                const Control& c = section.control(j);
                const QRect& r = c.rect();
                const QRectF box(left + r.left() * k, top + r.top() * k, r.width() * k, r.height() * k);
                if (c.kind() == ControlKind::Line) {
                    lines.append(QLineF(box.topLeft(), box.topLeft() + QPointF(box.width(), box.height())));
                } else if (c.kind() == ControlKind::Shape) {
                    lines.append({ QLineF(box.topLeft(), box.topRight()), QLineF(box.topRight(), box.bottomRight()),
                        QLineF(box.bottomRight(), box.bottomLeft()), QLineF(box.bottomLeft(), box.topLeft()) });
                }
            }
        }
        painter.setPen(rule);
        painter.setBrush(Qt::NoBrush);
        if (!lines.isEmpty())
            painter.drawLines(joined(lines));
        painter.setPen(Qt::black);
        DeviceFont* current = nullptr;
        for (const Band& band : plan.page(p)) {
            const Section& section = layout.section(band.section);
            const double top = band.top * k;
            for (int j = 1; j <= section.count(); ++j) {
                const Control& c = section.control(j);
                if (c.kind() == ControlKind::Line || c.kind() == ControlKind::Shape)
                    continue;
                const QString text = oneLine(plan.text(band, j, p + 1));
                if (text.isEmpty())
                    continue;
                DeviceFont* font = deviceFont(c);
                if (font != current) {
                    painter.setFont(font->font);
                    current = font;
                }
                const QRect& r = c.rect();
                QRectF box(left + r.left() * k, top + r.top() * k, r.width() * k, r.height() * k);
                // A box lower than a line of its font keeps its middle.
                if (box.height() < font->height)
                    box.adjust(0, -(font->height - box.height()) / 2, 0, (font->height - box.height()) / 2);
                const Qt::Alignment h = c.align() == Align::Left ? Qt::AlignLeft
                    : c.align() == Align::Right                  ? Qt::AlignRight
                                                                 : Qt::AlignHCenter;
                // The sum of the advances decides plainly short texts; one
                // near its box's width is measured whole.
                bool astralText = false;
                double width = font->width(text, astralText);
                if (width > box.width() * 0.95)
                    width = font->metrics.horizontalAdvance(text);
                if (width > box.width()) {
                    // Too wide: fitted, on one line, to the box less a
                    // hundredth at each side, clear of the rules at its
                    // edges, and set where a text that fits would stand: a
                    // column of figures keeps one right edge.
                    const DeviceFont::Fit& f = font->fit(text, box.width() * 0.98, width);
                    painter.setFont(f.font);
                    painter.drawText(textOrigin(f.ascent, f.descent, box, h, f.width), f.text);
                    painter.setFont(font->font);
                    if (astral && astralText)
                        astral->drawn(font->face(), f.text, f.font, painter.device());
                } else if (const QPointF at
                           = textOrigin(font->metrics.ascent(), font->metrics.descent(), box, h, width);
                           !font->collect(text, at, astral && astralText)) {
                    painter.drawText(at, text);
                    if (astral && astralText)
                        astral->drawn(font->face(), text, font->font, painter.device());
                }
            }
        }
        for (const auto& font : fonts)
            font->flush(painter, astral);
    }
    painter.end();
}

// A report laid out on pages, and how.
struct Pages {
    ReportPlan plan;
    LaidOut laidOut;
};

// The report laid out on `paper` as fitToPaper lays the layout on it. The
// pages are cut by the paper's printable height in twips, whatever the
// resolution of the device it is painted on, so that the preview's pages
// and a printer's are the same.
Pages layOut(const Layout& layout, const std::shared_ptr<const ReportData>& data, const QPageLayout& paper)
{
    const PaperChoice laid = fitToPaper(paper, layout);
    const double scale = laid.fit.scale;
    ReportPlan plan(layout, data,
        int(std::floor(laid.pageLayout.paintRect(QPageLayout::Millimeter).height() / kMmPerTwip / scale + 1e-6)));
    const QSizeF page(layout.width() * kMmPerTwip * scale, plan.depth() * kMmPerTwip * scale);
    return { std::move(plan), { laid.pageLayout, scale, page } };
}

// The pages and copies the print dialog left on `printer`; the page a
// preview shows for its "current page". A range or a page list is read from
// the printer's page ranges; one the dialog left for the print server alone
// ("page-ranges") is taken here as well: the job then holds those pages
// alone, numbered as in the whole report.
PageRequest requestOf(const QPrinter& printer, int currentPage, const QStringList& serverOptions, int pageCount)
{
    PageRequest request;
    switch (printer.printRange()) {
    case QPrinter::PageRange:
        // The dialog's "from … to" as one range, its page list as several.
        for (const QPageRanges::Range& r : printer.pageRanges().toRangeList())
            request.list.append({ r.from, r.to });
        if (request.list.isEmpty())
            request.list.append({ printer.fromPage(), printer.toPage() });
        request.range = PageRequest::Range::List;
        break;
    case QPrinter::CurrentPage:
        request.range = PageRequest::Range::Current;
        request.current = std::max(1, currentPage);
        break;
    case QPrinter::AllPages:
    case QPrinter::Selection:
        break;
    }
    for (qsizetype i = 0; i + 1 < serverOptions.size(); i += 2)
        if (serverOptions.at(i) == QLatin1String("page-ranges") && request.range == PageRequest::Range::All
            && parsePageList(serverOptions.at(i + 1), pageCount, request.list))
            request.range = PageRequest::Range::List;
    request.copies = std::max(1, printer.copyCount());
    request.collate = printer.collateCopies();
    request.lastFirst = printer.pageOrder() == QPrinter::LastPageFirst;
    return request;
}

// The options the print dialog chose beyond the page layout and the copies:
// "name", "value" pairs as Qt's print engine for the print server keeps them
// (pages per sheet, banner pages, priority, odd or even pages…).
QStringList serverOptionsOf(QPrinter& printer)
{
    constexpr auto CupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);
    return printer.printEngine()->property(CupsOptions).toStringList();
}

// The options of a job as Qt's print engine hands them to the print server
// with its own file, for the page layout the job is painted on, each with
// its value.
QList<std::pair<QByteArray, QByteArray>> jobOptions(
    const QPrinter& printer, const QPageLayout& pageLayout, const QStringList& serverOptions)
{
    QList<std::pair<QByteArray, QByteArray>> options;
    const auto add = [&](const QByteArray& name, const QByteArray& value) { options.append({ name, value }); };
    add("media", pageLayout.pageSize().key().toUtf8());
    if (printer.copyCount() > 1) {
        add("copies", QByteArray::number(printer.copyCount()));
        if (printer.collateCopies())
            add("Collate", "True");
    }
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        add("sides", "one-sided");
        break;
    case QPrinter::DuplexAuto:
        add("sides",
            pageLayout.orientation() == QPageLayout::Portrait ? "two-sided-long-edge" : "two-sided-short-edge");
        break;
    case QPrinter::DuplexLongSide:
        add("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        add("sides", "two-sided-short-edge");
        break;
    }
    // Said either way: a server's own default does not turn an upright job.
    add("landscape", pageLayout.orientation() == QPageLayout::Landscape ? "true" : "false");
    // An option the dialog left empty (no billing text) says nothing.
    for (qsizetype i = 0; i + 1 < serverOptions.size(); i += 2)
        if (serverOptions.at(i) != QLatin1String("page-ranges") && !serverOptions.at(i + 1).isEmpty())
            add(serverOptions.at(i).toUtf8(), serverOptions.at(i + 1).toUtf8());
    return options;
}

// Qt's PDF writer painting one print into `file` on `pageLayout`, at the
// resolution of the printer the user chose: the PDF engine a printer of the
// print server paints with, without a printer of its own (which asks the
// print server for its default printer and that printer's PPD as it is
// made: a tenth of the time of a print).
void setUpPdf(QPdfWriter& pdf, const QPrinter& chosen, const QPageLayout& pageLayout, const QString& title)
{
    pdf.setResolution(chosen.resolution());
    pdf.setCreator(chosen.creator());
    pdf.setTitle(title);
    pdf.setPageLayout(pageLayout);
}

// What the text layer of a PDF painted with `astral` collected is mended
// with.
TextLayerRepair repairOf(const AstralGlyphs& astral)
{
    return { namedInstead(), astral.byFace() };
}

} // namespace

Printed printReport(
    QPrinter& printer, const Layout& layout, const std::shared_ptr<const ReportData>& data, const Shown& shown)
{
    Printed printed;
    // The preview paints onto pictures of its own (as does a PDF printer
    // given no file): every page, laid out on its paper.
    const bool preview = printer.paintEngine()->type() != QPaintEngine::Pdf;
    if (preview || (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty())) {
        const Pages laid = layOut(layout, data, printer.pageLayout());
        if (!printer.pageLayout().isEquivalentTo(laid.laidOut.pageLayout))
            printer.setPageLayout(laid.laidOut.pageLayout);
        QList<int> all(laid.plan.pageCount());
        std::iota(all.begin(), all.end(), 0);
        paintPages(printer, printer.resolution(), laid.plan, all, laid.laidOut.scale, nullptr);
        printed.pages = laid.plan.pageCount();
        printed.laidOut = laid.laidOut;
        return printed;
    }

    // The pages as they were shown, each fitted onto the paper chosen.
    const Pages laid = layOut(layout, data, shown.paper.isValid() ? shown.paper : ownPaper(layout));
    const ReportPlan& plan = laid.plan;
    const PaperChoice paper = fitToPaper(printer.pageLayout(), laid.laidOut.page);
    const double scale = laid.laidOut.scale * paper.fit.scale;
    printed.laidOut = laid.laidOut;
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat;
    const QStringList serverOptions = toFile ? QStringList() : serverOptionsOf(printer);
    const PageRequest request = requestOf(printer, shown.page, serverOptions, plan.pageCount());
    const QList<int> pages = pagesToPaint(request, plan.pageCount(), toFile);
    printed.pages = plan.pageCount();
    const QString range = rangeText(request, plan.pageCount());
    const QString title = range.isEmpty() ? layout.jobName() : layout.jobName() + u' ' + range;
    const QString where = toFile ? QStringLiteral("文件“%1”").arg(QDir::toNativeSeparators(printer.outputFileName()))
                                 : QStringLiteral("打印机“%1”").arg(printer.printerName());
    if (pages.isEmpty())
        throw RefusalError(
            { QStringLiteral("所选的页不在报表中（报表共%1页），没有打印到%2。").arg(plan.pageCount()).arg(where),
                QStringLiteral("错误提示"), MsgIcon::Exclamation, QString() });

    AstralGlyphs astral;
    if (toFile) {
        // Whole or not at all: painted into the work file, mended, then put
        // in the place of the file.
        PdfFile file(printer.outputFileName());
        QPdfWriter pdf(file.path());
        setUpPdf(pdf, printer, paper.pageLayout, title);
        paintPages(pdf, pdf.resolution(), plan, pages, scale, &astral);
        file.replaceTarget(repairOf(astral));
        printed.file = QFileInfo(printer.outputFileName()).absoluteFilePath();
        return printed;
    }

    // To a printer: the job is a PDF of our own, with its text layer mended
    // as the program's PDF files have it, handed to the print server.
    const auto failed = [&](const QString& why) {
        return RefusalError(
            { QStringLiteral("打印机“%1”没有接受打印任务（%2），没有打印。").arg(printer.printerName(), why),
                QStringLiteral("错误提示"), MsgIcon::Exclamation, QString() });
    };
    const QTemporaryDir work;
    if (!work.isValid())
        throw failed(QStringLiteral("打印任务未能生成：%1").arg(work.errorString()));
    const QString jobFile = work.filePath(QStringLiteral("job.pdf"));
    {
        QPdfWriter pdf(jobFile);
        setUpPdf(pdf, printer, paper.pageLayout, title);
        try {
            paintPages(pdf, pdf.resolution(), plan, pages, scale, &astral);
        } catch (const std::runtime_error&) {
            throw failed(QStringLiteral("打印任务未能生成"));
        }
    }
    QFile painted(jobFile);
    QByteArray job = painted.open(QIODevice::ReadOnly) ? painted.readAll() : QByteArray();
    repairTextLayer(job, repairOf(astral));
    if (!pdfIsWhole(job))
        throw failed(QStringLiteral("打印任务未能生成：临时文件夹的磁盘空间不足"));
    submitPdf({ printer.printerName(), title, jobOptions(printer, paper.pageLayout, serverOptions) }, job);
    return printed;
}

int writePdf(const Layout& layout, const std::shared_ptr<const ReportData>& data, const QString& path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    setUpPrinter(printer, layout);
    printer.setCreator(ui::appTitle());
    return printReport(printer, layout, data).pages;
}

} // namespace vrmx::report
