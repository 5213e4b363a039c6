// The address the Homepage button opens: the "homepageUrl" setting, by
// default the page about Mirvel installed with the program (in the build
// tree, the copy beside the program).
#pragma once

#include <QString>

QString HomepageUrl();
