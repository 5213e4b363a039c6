// The first step of every job that makes files: what earlier runs left
// when they were killed (a job's temporary directory, a half-written image
// beside the target) is removed, and the person is told in one line.
// Work of a run that is still going is never touched (image/leftover_work.h).
#pragma once

#include "jobs/job_context.h"

#include <string>

// Clears this user's leftover job directories and, when `target` is not
// empty, the leftover working files beside it.
void ClearLeftoverWork(CJobContext& context, const std::string& target);
