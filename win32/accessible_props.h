// Names for assistive technology that a control's caption does not give,
// set through the system's accessibility property service (oleacc's
// IAccPropServices): a screen reader then reads the name set here instead
// of the caption.
//
// Where the service is missing or refuses, the controls keep the names the
// system derives from their captions; nothing else depends on it.  Wine
// (8.x) only stubs the service: there the names stay the captions.  Use it
// on the thread that made the windows, with COM initialised there.
#pragma once

#include <windows.h>

#include <vector>

struct IAccPropServices;

class CAccessibleProps {
public:
    CAccessibleProps() = default;
    ~CAccessibleProps();
    CAccessibleProps(const CAccessibleProps&) = delete;
    CAccessibleProps& operator=(const CAccessibleProps&) = delete;

    // Gives window the accessible name `name`.  False when the service is
    // missing or did not take it.
    bool SetName(HWND window, const char* name);

    // Takes the names set back, as the service asks of a window that goes;
    // call it before the windows are destroyed.
    void Clear();

private:
    IAccPropServices* m_service = nullptr;
    bool m_serviceTried = false;
    std::vector<HWND> m_named;
};
