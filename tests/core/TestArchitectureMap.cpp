// The map of the code (docs/ARCHITECTURE.md) and the notes it links stay
// true: every file and folder they name, and every note they link, is in the
// repository, so a rename that leaves the map behind fails here.
//
// What they name: a code span outside a fenced block that is a path — one
// word of ASCII letters, digits and _ . - * with a "/" in it or a file
// extension at its end ("core/ui/", "tests/core/TestStock*.cpp",
// "CMakeLists.txt") — read from the repository root; and the target of a
// link, read from the note's own folder. Names of functions, keys, texts or
// absolute paths ("db::ident", "Ctrl+F4", "/proc/self/fd/N") are not paths.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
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

// A note's text without its fenced blocks (drawings and code samples).
QString withoutFencedBlocks(const QString& markdown)
{
    QStringList kept;
    bool fenced = false;
    for (const QString& line : markdown.split(u'\n')) {
        if (line.trimmed().startsWith(QLatin1String("```")))
            fenced = !fenced;
        else if (!fenced)
            kept << line;
    }
    return kept.join(u'\n');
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

// A path as the map names it, from the repository root: a folder when it
// ends in "/", a pattern when its last part holds "*".
bool exists(QString path)
{
    if (path.startsWith(QLatin1String("./")))
        path = path.mid(2);
    const QString full = repositoryRoot() + u'/' + path;
    if (path.endsWith(u'/'))
        return QFileInfo(full).isDir();
    if (path.contains(u'*')) {
        const QFileInfo pattern(full);
        return !QDir(pattern.path()).entryList({ pattern.fileName() }, QDir::Files | QDir::Dirs).isEmpty();
    }
    return QFileInfo::exists(full);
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

} // namespace

class TestArchitectureMap : public QObject {
    Q_OBJECT
private slots:
    void namedPathsExist_data()
    {
        QTest::addColumn<QString>("note");
        for (const QString& note : mapAndNotes())
            QTest::newRow(qPrintable(note)) << note;
    }
    void namedPathsExist()
    {
        QFETCH(QString, note);
        const QString text = readText(repositoryRoot() + u'/' + note);
        QVERIFY2(!text.isEmpty(), qPrintable(note + QStringLiteral(" cannot be read")));
        QStringList missing;
        for (const QString& span : codeSpans(text))
            if (isPath(span) && !exists(span))
                missing << span;
        const QDir folder = QFileInfo(repositoryRoot() + u'/' + note).dir();
        for (const QString& target : linkTargets(text))
            if (!QFileInfo::exists(folder.filePath(target)))
                missing << target;
        QVERIFY2(
            missing.isEmpty(), qPrintable(note + QStringLiteral(" names what is not there: ") + missing.join(u", ")));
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
