// The address the Homepage button opens: the page shipped beside the
// program, homepage\index.html in the program's folder, as a file: URL.
#pragma once

#include <string>

std::string HomepageUrl();
