#pragma once

// The programs both programs start for the user (the desktop's tools, the
// help file's and a workbook's opener), all through one starter that tests
// replace (setStarter). What stands outside: the question a workbook's
// export puts to the desktop first (`xdg-mime query default`, in
// core/report/Export.cpp), which is no program started for the user but one
// run to its end for its answer; tests answer it with an xdg-mime of their
// own on the PATH.

#include <QString>
#include <QStringList>

#include <functional>

namespace vrmx::desktop {

// The desktop programs the main window starts for the user.
enum class Tool { Calculator, TextEditor, DateTime, Regional };

struct Candidate {
    QString program;    // looked up on the PATH
    QStringList arguments;  // fixed; never user text
};

// The programs that can serve as a tool, in order of preference.
QList<Candidate> candidates(Tool tool);

// Starts the first installed candidate, without a shell, in the program
// folder. Returns false when none is installed or it could not be started;
// the caller reports nothing then.
bool start(Tool tool);

// Starts the program at the absolute path `program` with `arguments`, without
// a shell, in the program folder; does not wait for it. False when it could
// not be started.
bool startProgram(const QString& program, const QStringList& arguments);

// The help file "Tarnwick帮助.chm" of the program folder.
QString helpFile();
// Opens the help file with the desktop's opener; nothing when it is missing.
bool openHelp();

// Test seam: replaces the starting of a program (nullptr restores it).
using Starter = std::function<bool(const QString& program, const QStringList& arguments, const QString& folder)>;
void setStarter(Starter starter);

} // namespace vrmx::desktop
