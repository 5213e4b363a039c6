// Starting a rescue from a dialog: where its map is, and what the person is
// told before a rescue that continues an earlier one.
#pragma once

#include "jobs/rescue_job.h"

#include <string>

inline constexpr const char* kRescueCaption = "Rescue";

// When a map lies beside the image, the text that says the rescue goes on
// from it; empty when there is none and the rescue starts afresh.
std::string ResumeNotice(const std::string& imagePath);
