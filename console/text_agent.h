// polkit's text agent (pkttyagent) for this process, so that a person who
// started Mirvel at a terminal is asked there for the password that lets a
// drive be opened (disk/permission_request.h).  Started with --fallback: a
// graphical agent of the session, where there is one, still asks.  Where
// standard input is no terminal (a script, a service) none is started, and
// polkit answers from its rules alone.
#pragma once

class TextAgent {
public:
    TextAgent() = default;
    // Stops the agent if it runs.
    ~TextAgent();
    TextAgent(const TextAgent&) = delete;
    TextAgent& operator=(const TextAgent&) = delete;

    // Starts the agent unless it runs already, where standard input is a
    // terminal and pkttyagent is installed, and returns once it has taken up
    // its work (or after a few seconds, or at once where it failed).  The
    // agent ends with the thread that started it, at the latest.
    void EnsureRunning();

private:
    bool Running();

    int m_pid = -1;
};
