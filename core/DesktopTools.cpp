/*
 * Starts helper desktop programs and the help file: for a Tool, candidates() lists program names
 * in order of preference, start() launches the first one found on the search path, and every
 * launch goes through launch(). launch() either calls the Starter set by setStarter() or starts
 * the process detached, with the program folder as its working directory.
 */
#include "core/DesktopTools.h"

#include "core/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace vrmx::desktop {

namespace {

Starter& starter()
{
    // One function-local Starter shared by every launch. It is empty until setStarter() fills it.
    static Starter s;
    return s;
}

// Starts the program found at `path`; false for an empty path (not installed).
bool launch(const QString& path, const QStringList& arguments)
{
    if (path.isEmpty())
        return false;
    // When a Starter is set, it gets the path, arguments and folder in place of a real process
    // start, and its result is returned.
    if (starter())
        return starter()(path, arguments, programFolder());
    return QProcess::startDetached(path, arguments, programFolder());
}

Candidate c(const char* program, QStringList arguments = {})
{
    return Candidate{QString::fromLatin1(program), std::move(arguments)};
}

} // namespace

QList<Candidate> candidates(Tool tool)
{
    switch (tool) {
    case Tool::Calculator:
        return {c("gnome-calculator"), c("kcalc"), c("galculator"), c("mate-calc"), c("xcalc")};
    case Tool::TextEditor:
        return {c("gnome-text-editor"), c("gedit"), c("kate"), c("mousepad"), c("pluma"), c("xed")};
    case Tool::DateTime:
        return {c("gnome-control-center", {QStringLiteral("datetime")}), c("kcmshell5", {QStringLiteral("clock")})};
    case Tool::Regional:
        return {c("gnome-control-center", {QStringLiteral("region")}), c("kcmshell5", {QStringLiteral("formats")})};
    }
    // Reached only for a value outside the enum. The empty list makes start() return false.
    return {};
}

bool start(Tool tool)
{
    // The first candidate found on the path decides the outcome. If its launch fails, later
    // candidates are not tried.
    for (const Candidate& candidate : candidates(tool))
        if (const QString path = QStandardPaths::findExecutable(candidate.program); !path.isEmpty())
            return launch(path, candidate.arguments);
    return false;
}

bool startProgram(const QString& program, const QStringList& arguments)
{
    return launch(program, arguments);
}

QString helpFile()
{
    return QDir(programFolder()).filePath(QStringLiteral("Tarnwick帮助.chm"));
}

bool openHelp()
{
    const QString file = helpFile();
    if (!QFileInfo(file).isFile())
        return false;
    // findExecutable gives an empty path when xdg-open is absent, so launch returns false.
    return launch(QStandardPaths::findExecutable(QStringLiteral("xdg-open")), {file});
}

void setStarter(Starter s)
{
    starter() = std::move(s);
}

} // namespace vrmx::desktop
