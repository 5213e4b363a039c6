#pragma once

// How a disk job ended, for front ends that report it (an exit status, say).
enum class JobOutcome { Succeeded, Failed, Cancelled };
