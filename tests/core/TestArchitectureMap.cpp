// The map of the code (docs/ARCHITECTURE.md) and the notes it links stay
// true: every file and folder they name, every name they say a file holds,
// every note they link is in the repository, and every header the map's
// codemap names says first what it is for; so a rename or a move that leaves
// the map behind fails here.
//
// What they name: a code span outside a fenced block that is a path — one
// word of ASCII letters, digits and _ . - * with a "/" in it or a file
// extension at its end ("core/ui/", "tests/core/TestStock*.cpp",
// "CMakeLists.txt") — read from the repository root; such a word in a
// drawing (a fenced block without a language); and the target of a link,
// read from the note's own folder. Names of functions, keys, texts or
// absolute paths ("db::ident", "Ctrl+F4", "/proc/self/fd/N") are not paths.
//
// Where a name is said to be: a name's code span followed by " in ", " of "
// or " (" and the span of a path ("`requestOf` in `core/ui/report/ReportPrinter.cpp`",
// "`ui::show` (`core/ui/Messages.h`)", a list of paths in the parentheses
// for a list of names); a path followed by names in parentheses
// ("`core/ui/EnterKey.h` (`ui::opensCellEditor`)"); the names of a
// codemap line ("- `path` — `name` …") up to the next path; in a drawing,
// a name in backquotes after a path. Its last part ("show" of "ui::show")
// must occur in that file as a word: prose around it is not checked.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString repositoryRoot()
{
    return QStringLiteral(VRMX_SOURCE_DIR);
}

QString readText(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// A note's prose (its text outside fenced blocks) and its drawings (the
// fenced blocks without a language; a block with one is a code sample).
struct NoteParts {
    QString prose;
    QStringList drawings;
};

NoteParts partsOf(const QString& markdown)
{
    NoteParts parts;
    QStringList prose;
    QStringList block;
    enum class In { Prose, Drawing, Sample } in = In::Prose;
    for (const QString& line : markdown.split(u'\n')) {
        const QString fence = line.trimmed();
        if (fence.startsWith(QLatin1String("```"))) {
            if (in == In::Prose) {
                in = fence == QLatin1String("```") ? In::Drawing : In::Sample;
            } else {
                if (in == In::Drawing)
                    parts.drawings << block.join(u'\n');
                block.clear();
                in = In::Prose;
            }
        } else if (in == In::Prose) {
            prose << line;
        } else if (in == In::Drawing) {
            block << line;
        }
    }
    parts.prose = prose.join(u'\n');
    return parts;
}

QString withoutFencedBlocks(const QString& markdown)
{
    return partsOf(markdown).prose;
}

// The code spans of a note; a span may run over a line break, as in Markdown.
QStringList codeSpans(const QString& markdown)
{
    static const QRegularExpression span(QStringLiteral("`([^`]+)`"));
    QStringList spans;
    for (auto it = span.globalMatch(withoutFencedBlocks(markdown)); it.hasNext();)
        spans << it.next().captured(1);
    return spans;
}

// The targets of a note's links that lie in the repository (no web address,
// no anchor of the note itself), without their anchors.
QStringList linkTargets(const QString& markdown)
{
    static const QRegularExpression link(QStringLiteral("\\]\\(([^)\\s]+)\\)"));
    QStringList targets;
    for (auto it = link.globalMatch(withoutFencedBlocks(markdown)); it.hasNext();) {
        const QString target = it.next().captured(1).section(u'#', 0, 0);
        if (!target.isEmpty() && !target.contains(QLatin1String(":")))
            targets << target;
    }
    return targets;
}

bool isPath(QString span)
{
    static const QRegularExpression word(QStringLiteral("^[A-Za-z0-9_.*-]+(/[A-Za-z0-9_.*-]+)*/?$"));
    static const QRegularExpression extension(QStringLiteral("\\.(h|cpp|md|txt|cmake|sh|py|qrc|gif|json)$"));
    if (span.startsWith(QLatin1String("./")))
        span = span.mid(2);
    if (!word.match(span).hasMatch() || span.split(u'/').contains(QStringLiteral("..")))
        return false;
    return span.contains(u'/') || extension.match(span).hasMatch();
}

// What a path as the map names it stands for, from the repository root:
// a folder when it ends in "/", a pattern where a part holds "*" ("*/ui/").
QStringList entriesOf(QString path, const QString& root = repositoryRoot())
{
    if (path.startsWith(QLatin1String("./")))
        path = path.mid(2);
    const bool folder = path.endsWith(u'/');
    QStringList found { root };
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        QStringList next;
        for (const QString& at : found) {
            if (part.contains(u'*')) {
                for (const QString& name :
                    QDir(at).entryList({ part }, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
                    next << at + u'/' + name;
            } else if (QFileInfo::exists(at + u'/' + part)) {
                next << at + u'/' + part;
            }
        }
        found = next;
    }
    if (folder)
        found.removeIf([](const QString& entry) { return !QFileInfo(entry).isDir(); });
    return found;
}

bool exists(const QString& path)
{
    return !entriesOf(path).isEmpty();
}

// The files a path names: the file, those a pattern matches, every file in
// a folder and its folders.
QStringList filesOf(const QString& path, const QString& root = repositoryRoot())
{
    QStringList files;
    for (const QString& entry : entriesOf(path, root)) {
        if (!QFileInfo(entry).isDir()) {
            files << entry;
            continue;
        }
        for (QDirIterator it(entry, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            files << it.next();
    }
    return files;
}

// A code span that names a function, type, window, key or option rather
// than a file: one word of letters (Chinese ones too), digits, _ - : ~,
// perhaps ending in "()".
bool isName(const QString& span)
{
    static const QRegularExpression word(
        QStringLiteral("^[\\p{L}_-][\\w:~-]*(\\(\\))?$"), QRegularExpression::UseUnicodePropertiesOption);
    return word.match(span).hasMatch() && !isPath(span);
}

// Whether one of `files` holds `name`'s last part as a word of its own.
bool holdsName(const QStringList& files, const QString& name)
{
    QString needle = name.section(QStringLiteral("::"), -1);
    if (needle.endsWith(QLatin1String("()")))
        needle.chop(2);
    const QRegularExpression word(QStringLiteral("(?<!\\w)%1(?!\\w)").arg(QRegularExpression::escape(needle)),
        QRegularExpression::UseUnicodePropertiesOption);
    for (const QString& file : files)
        if (word.match(readText(file)).hasMatch())
            return true;
    return false;
}

// A word of a drawing without the punctuation around it: "(core/Money.h," is
// a path, "app/windows:" too.
QString drawingWord(const QString& word)
{
    static const QRegularExpression around(QStringLiteral("^\\(+|[),.:;]+$"));
    return QString(word).remove(around);
}

// That a name is said to be in one of some paths.
struct Claim {
    QString name;
    QStringList paths; // empty: a name in a drawing before any path
};

QList<Claim> claimsIn(const QString& markdown)
{
    const NoteParts parts = partsOf(markdown);
    QList<Claim> claims;

    // Pairs of spans in the prose, read with its line breaks as blanks.
    struct Span {
        QString text;
        qsizetype start, end;
    };
    const QString prose = QString(parts.prose).replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    static const QRegularExpression span(QStringLiteral("`([^`]+)`"));
    QList<Span> spans;
    for (auto it = span.globalMatch(prose); it.hasNext();) {
        const auto m = it.next();
        spans.append({ m.captured(1), m.capturedStart(), m.capturedEnd() });
    }
    const auto gap = [&](qsizetype i) {
        return i + 1 < spans.size() ? prose.mid(spans[i].end, spans[i + 1].start - spans[i].end) : QString();
    };
    // The spans from i on that `is` takes, each but the last followed by ", ".
    const auto listFrom = [&](qsizetype i, auto is) {
        QStringList list;
        for (; i < spans.size() && is(spans[i].text); ++i) {
            list << spans[i].text;
            if (gap(i) != QLatin1String(", "))
                break;
        }
        return list;
    };
    for (qsizetype i = 0; i + 1 < spans.size(); ++i) {
        const QString& text = spans[i].text;
        const QString between = gap(i);
        if (isName(text) && (between == QLatin1String(" in ") || between == QLatin1String(" of "))
            && isPath(spans[i + 1].text))
            claims.append({ text, { spans[i + 1].text } });
        else if (isName(text) && between == QLatin1String(" (") && isPath(spans[i + 1].text))
            claims.append({ text, listFrom(i + 1, isPath) });
        else if (isPath(text) && between == QLatin1String(" ("))
            for (const QString& name : listFrom(i + 1, isName))
                claims.append({ name, { text } });
    }

    // Codemap lines: "- `path` — what it holds, `names` it offers".
    static const QRegularExpression codemapLine(QStringLiteral("^- `([^`]+)` — (.*)$"));
    for (const QString& line : parts.prose.split(u'\n')) {
        const auto m = codemapLine.match(line);
        if (!m.hasMatch() || !isPath(m.captured(1)))
            continue;
        QString owner = m.captured(1);
        for (auto it = span.globalMatch(m.captured(2)); it.hasNext();) {
            const QString text = it.next().captured(1);
            if (isPath(text))
                owner = text;
            else if (isName(text))
                claims.append({ text, { owner } });
        }
    }

    // Drawings: a name in backquotes belongs to the path named last before it.
    static const QRegularExpression token(QStringLiteral("`([^`]+)`|([^\\s`]+)"));
    for (const QString& drawing : parts.drawings) {
        QString owner;
        for (auto it = token.globalMatch(drawing); it.hasNext();) {
            const auto m = it.next();
            if (m.hasCaptured(1) && isName(m.captured(1)))
                claims.append({ m.captured(1), owner.isEmpty() ? QStringList() : QStringList { owner } });
            else if (m.hasCaptured(2) && isPath(drawingWord(m.captured(2))))
                owner = drawingWord(m.captured(2));
        }
    }
    return claims;
}

// The paths a drawing names.
QStringList drawingPaths(const QString& drawing)
{
    QStringList paths;
    for (const QString& word : drawing.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        if (!word.contains(u'`') && isPath(drawingWord(word)))
            paths << drawingWord(word);
    return paths;
}

// The headers the map's codemap names.
QStringList codemapHeaders()
{
    const QString map = readText(repositoryRoot() + QStringLiteral("/docs/ARCHITECTURE.md"));
    QStringList headers;
    for (const QString& span : codeSpans(map.mid(map.indexOf(QLatin1String("\n## Codemap")))))
        if (span.endsWith(QLatin1String(".h")) && isPath(span) && !headers.contains(span))
            headers << span;
    return headers;
}

// The first line of a header after "#pragma once" and blank lines.
QString openingLine(const QString& header)
{
    for (const QString& line : header.split(u'\n')) {
        const QString text = line.trimmed();
        if (!text.isEmpty() && text != QLatin1String("#pragma once"))
            return text;
    }
    return QString();
}

// The map and every note reached from it by links, as paths from the root.
QStringList mapAndNotes()
{
    const QDir root(repositoryRoot());
    QStringList found { QStringLiteral("docs/ARCHITECTURE.md") };
    for (int i = 0; i < found.size(); ++i) {
        const QFileInfo note(root.filePath(found[i]));
        for (const QString& target : linkTargets(readText(note.filePath()))) {
            const QString linked = QDir::cleanPath(root.relativeFilePath(note.dir().filePath(target)));
            if (linked.endsWith(QLatin1String(".md")) && !linked.startsWith(QLatin1String(".."))
                && QFileInfo::exists(root.filePath(linked)) && !found.contains(linked))
                found << linked;
        }
    }
    return found;
}

// A row of a test per note: the map and every note reached from it.
void noteRows()
{
    QTest::addColumn<QString>("note");
    for (const QString& note : mapAndNotes())
        QTest::newRow(qPrintable(note)) << note;
}

} // namespace

class TestArchitectureMap : public QObject {
    Q_OBJECT
private slots:
    void namedPathsExist_data() { noteRows(); }
    void namedPathsExist()
    {
        QFETCH(QString, note);
        const QString text = readText(repositoryRoot() + u'/' + note);
        QVERIFY2(!text.isEmpty(), qPrintable(note + QStringLiteral(" cannot be read")));
        QStringList missing;
        for (const QString& span : codeSpans(text))
            if (isPath(span) && !exists(span))
                missing << span;
        for (const QString& drawing : partsOf(text).drawings)
            for (const QString& path : drawingPaths(drawing))
                if (!exists(path))
                    missing << path;
        const QDir folder = QFileInfo(repositoryRoot() + u'/' + note).dir();
        for (const QString& target : linkTargets(text))
            if (!QFileInfo::exists(folder.filePath(target)))
                missing << target;
        QVERIFY2(
            missing.isEmpty(), qPrintable(note + QStringLiteral(" names what is not there: ") + missing.join(u", ")));
    }

    void namesAreWhereTheNotesSay_data() { noteRows(); }
    void namesAreWhereTheNotesSay()
    {
        QFETCH(QString, note);
        QStringList elsewhere;
        for (const Claim& claim : claimsIn(readText(repositoryRoot() + u'/' + note))) {
            QStringList files;
            for (const QString& path : claim.paths)
                files << filesOf(path);
            if (!holdsName(files, claim.name))
                elsewhere << claim.name + QStringLiteral(" (") + claim.paths.join(QStringLiteral(", ")) + u')';
        }
        QVERIFY2(elsewhere.isEmpty(),
            qPrintable(
                note + QStringLiteral(" puts names where they are not: ") + elsewhere.join(QStringLiteral("; "))));
    }

    // A reader opens a header the map names at its first lines.
    void codemapHeadersSayWhatTheyAreFor()
    {
        const QStringList headers = codemapHeaders();
        QVERIFY(headers.contains(QStringLiteral("core/Database.h")));
        QStringList silent;
        for (const QString& header : headers)
            if (!openingLine(readText(repositoryRoot() + u'/' + header)).startsWith(QLatin1String("//")))
                silent << header;
        QVERIFY2(silent.isEmpty(), qPrintable(QStringLiteral("no opening comment: ") + silent.join(u", ")));
    }

    void claimsInNotes_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QStringList>("claims"); // name@path|path
        const auto row = [](const char* name, const char* markdown, QStringList claims) {
            QTest::newRow(name) << QString::fromUtf8(markdown) << claims;
        };
        row("in", "read in `requestOf` in `core/ui/report/ReportPrinter.cpp`.",
            { "requestOf@core/ui/report/ReportPrinter.cpp" });
        row("of, over a line break", "`Query`, `Transaction` of\n`core/Database.h`", { "Transaction@core/Database.h" });
        row("in parentheses", "by `ui::show` (`core/ui/Messages.h`)", { "ui::show@core/ui/Messages.h" });
        row("names and paths in pairs", "`a::f` and `b::g` (`a/A.h`, `b/B.h`)", { "b::g@a/A.h|b/B.h" });
        row("names of a path", "| `core/ui/EnterKey.h` (`ui::opensCellEditor`, `F2`) |",
            { "ui::opensCellEditor@core/ui/EnterKey.h", "F2@core/ui/EnterKey.h" });
        row("a codemap line", "- `core/A.h` — `f`, `g()`: its work (`core/B.h` with `h`).",
            { "f@core/A.h", "g()@core/A.h", "h@core/B.h" });
        row("a drawing", "```\ncore/A.cpp   `f`: (core/B.h, `g`)\n   then `h`\n```",
            { "f@core/A.cpp", "g@core/B.h", "h@core/B.h" });
        row("a name before any path in a drawing", "```\n`f` first\n```", { "f@" });
        row("a code sample", "```cpp\nf(); // core/A.h `g`\n```", {});
        row("no claim", "`Query`, `db::exec`; `core/Database.h` holds them; `Ctrl+P` (`core/A.h`)", {});
        row("a text", "the text (`\"x\"`) of `core/A.h`", {});
    }
    void claimsInNotes()
    {
        QFETCH(QString, markdown);
        QFETCH(QStringList, claims);
        QStringList found;
        for (const Claim& claim : claimsIn(markdown))
            found << claim.name + u'@' + claim.paths.join(u'|');
        QCOMPARE(found, claims);
    }

    void pathsOfDrawings_data()
    {
        QTest::addColumn<QString>("drawing");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("words around") << QStringLiteral("  → core/Money.h, (app/windows: every */ui/ folder")
                                      << QStringList { "core/Money.h", "app/windows", "*/ui/" };
        QTest::newRow("from the root") << QStringLiteral("./test.sh.") << QStringList { "./test.sh" };
        QTest::newRow("no paths") << QStringLiteral("(Qt Widgets, PrintSupport; xcb) DE1 .xlsx 打印 →")
                                  << QStringList();
        QTest::newRow("a name in backquotes") << QStringLiteral("`a/b.h` core/A.h") << QStringList { "core/A.h" };
    }
    void pathsOfDrawings()
    {
        QFETCH(QString, drawing);
        QFETCH(QStringList, paths);
        QCOMPARE(drawingPaths(drawing), paths);
    }

    void namesInFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("held");
        QTest::newRow("a function") << "print/Printer.cpp"
                                    << "requestOf" << true;
        QTest::newRow("its last part") << "ui/Messages.h"
                                       << "vrmx::ui::show()" << true;
        QTest::newRow("a Chinese name") << "print/Preview.h"
                                        << "Show报表" << true;
        QTest::newRow("only as part of a word") << "print/Printer.cpp"
                                                << "request" << false;
        QTest::newRow("in a comment") << "ui/Messages.h"
                                      << "moved" << true;
        QTest::newRow("in another file") << "print/Preview.h"
                                         << "requestOf" << false;
        QTest::newRow("in a folder") << "print/"
                                     << "requestOf" << true;
        QTest::newRow("in a pattern") << "print/P*.cpp"
                                      << "requestOf" << true;
        QTest::newRow("in a folder of a pattern") << "*/"
                                                  << "requestOf" << true;
        QTest::newRow("no such file") << "print/Gone.cpp"
                                      << "requestOf" << false;
    }
    void namesInFiles()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(bool, held);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const std::pair<const char*, const char*> files[] = {
            { "print/Printer.cpp", "PageRequest requestOf(const QPrinter& printer);\n" },
            { "print/Preview.h", "QString Show报表(const Layout& layout);\n" },
            { "ui/Messages.h", "namespace vrmx::ui {\n// show() moved here.\nAnswer show(const Message& m);\n}\n" },
        };
        for (const auto& [file, text] : files) {
            QVERIFY(QDir(root.path()).mkpath(QFileInfo(QString::fromUtf8(file)).path()));
            QFile f(root.filePath(QString::fromUtf8(file)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        QCOMPARE(holdsName(filesOf(path, root.path()), name), held);
    }

    // A note nobody can find from the map is as good as lost.
    void everyNoteIsLinkedFromTheMap()
    {
        const QStringList reached = mapAndNotes();
        QStringList unlinked;
        for (const QString& name :
            QDir(repositoryRoot() + QStringLiteral("/docs")).entryList({ QStringLiteral("*.md") }))
            if (!reached.contains(QStringLiteral("docs/") + name))
                unlinked << name;
        QVERIFY2(unlinked.isEmpty(), qPrintable(unlinked.join(u", ")));
    }

    void pathsAmongCodeSpans_data()
    {
        QTest::addColumn<QString>("span");
        QTest::addColumn<bool>("path");
        const std::pair<const char*, bool> spans[] = {
            { "core/Database.h", true },
            { "core/ui/", true },
            { "tests/core/TestStock*.cpp", true },
            { "CMakeLists.txt", true },
            { "./test.sh", true },
            { "db::ident", false },
            { "Ctrl+F4", false },
            { "/proc/self/fd/N", false },
            { "0.00", false },
            { "vrmx6.4", false },
            { "../outside.h", false },
            { "scripts/build.sh build --target vrmx6.4", false },
            { "\"boot/net\"", false },
            { "Show::Modal / Modeless", false },
            { "*/ui/", true },
        };
        for (const auto& [span, path] : spans)
            QTest::newRow(span) << QString::fromUtf8(span) << path;
        QTest::newRow("a Chinese name") << QStringLiteral("temp库存汇总表") << false;
    }
    void pathsAmongCodeSpans()
    {
        QFETCH(QString, span);
        QFETCH(bool, path);
        QCOMPARE(isPath(span), path);
    }
};

QTEST_GUILESS_MAIN(TestArchitectureMap)
#include "TestArchitectureMap.moc"
