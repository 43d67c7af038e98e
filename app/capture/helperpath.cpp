// SPDX-License-Identifier: MIT
#include "helperpath.h"

#include <QFileInfo>
#include <QStandardPaths>

// Looks for the helper in the running executable's folder, found through /proc/self/exe, then on
// PATH, and falls back to the bare name.
QString HelperPath(const char *name)
{
    const QString program = QString::fromLatin1(name);
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    const QFileInfo beside(QFileInfo(self.canonicalFilePath()).absolutePath() + u'/' + program);
    // exists() follows links and is false for a dangling one, which still counts as present.
    if (beside.exists() || beside.isSymLink())
        return beside.filePath();
    const QString onPath = QStandardPaths::findExecutable(program);
    return onPath.isEmpty() ? program : onPath;
}
