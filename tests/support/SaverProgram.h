#pragma once

// The frame of the helper programs that tests start to save from a second
// process: "program DATABASE N [more…]".

#include "core/Database.h"

#include <QCoreApplication>
#include <QStringList>

#include <functional>

namespace vrmx::test {

// Opens the database named by the first argument and runs `saveOne` (given
// all the arguments) as many times as the second says, then closes it. Ends
// with 0, or with 1 as soon as a save does not go through.
inline int runSaves(int argc, char* argv[], const std::function<bool(const QStringList& args)>& saveOne)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    Database::instance().open(args.at(1));
    const int n = args.at(2).toInt();
    for (int i = 0; i < n; ++i)
        if (!saveOne(args))
            return 1;
    Database::instance().close();
    return 0;
}

} // namespace vrmx::test
