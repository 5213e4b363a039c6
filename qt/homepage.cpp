#include "qt/homepage.h"

#include "mirvel/build_info.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

namespace {
constexpr const char* kPageName = "homepage/index.html";

// The page installed with the program, else the one the build puts beside
// it; the installed path when neither exists, so the link still says where
// the page belongs.
QString PageBesideProgram()
{
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QString installed = QDir::cleanPath(
        programDir.filePath(QString(kDataDirFromPrograms) + "/" + kPageName));
    const QString inBuildTree = programDir.filePath(kPageName);
    if (!QFileInfo::exists(installed) && QFileInfo::exists(inBuildTree))
        return inBuildTree;
    return installed;
}
}  // namespace

QString HomepageUrl()
{
    const QString page = QUrl::fromLocalFile(PageBesideProgram()).toString();
    return QSettings("Mirvel", "Mirvel").value("homepageUrl", page).toString();
}
