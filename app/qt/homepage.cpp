#include "app/qt/homepage.h"

#include <QCoreApplication>
#include <QSettings>
#include <QUrl>

QString HomepageUrl()
{
    const QString besideProgram = QUrl::fromLocalFile(QCoreApplication::applicationDirPath() +
                                                      "/homepage/index.html")
                                      .toString();
    return QSettings("Mirvel", "Mirvel").value("homepageUrl", besideProgram).toString();
}
