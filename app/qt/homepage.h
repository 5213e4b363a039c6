// The address the Homepage button opens: the "homepageUrl" setting, by
// default the page about Mirvel that is installed beside the program.
#pragma once

#include <QString>

QString HomepageUrl();
