/*
 * Sends each ownerless message to the installed sink, or to the platform default when none is set.
 */
#include "disk/ownerless_message.h"

#include <cstdio>
#include <mutex>

namespace {
std::mutex g_sinkMutex;
OwnerlessMessageSink g_sink;
}  // namespace

void PrintOwnerlessMessage(const std::string& text, const std::string& caption)
{
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
}

void SetOwnerlessMessageSink(OwnerlessMessageSink sink)
{
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    g_sink = std::move(sink);
}

void ShowOwnerlessMessage(const std::string& text, const std::string& caption)
{
    OwnerlessMessageSink sink;
    {
        std::lock_guard<std::mutex> lock(g_sinkMutex);
        // The sink is copied under the lock and called after the lock is released, so a sink that
        // waits on a box or installs another sink never holds the mutex.
        sink = g_sink;
    }
    if (sink)
        sink(text, caption);
    else
        ShowPlatformOwnerlessMessage(text, caption);
}
