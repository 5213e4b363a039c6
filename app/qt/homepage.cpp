/*
 * Gives the Homepage button's address and the message shown when that address cannot be opened.
 */
#include "app/qt/homepage.h"

#include <QCoreApplication>
#include <QSettings>
#include <QUrl>

QString HomepageUrl()
{
    const QString besideProgram = QUrl::fromLocalFile(QCoreApplication::applicationDirPath() +
                                                      "/homepage/index.html")
                                      .toString();
    // A stored homepageUrl setting takes precedence over the page beside the program.
    return QSettings("Mirvel", "Mirvel").value("homepageUrl", besideProgram).toString();
}

std::string HomepageFailureText(const QUrl& url)
{
    return "Unable to open the home page " + url.toDisplayString().toStdString() +
           ".\nNo program to show web pages was found; open the address in a web browser.";
}
