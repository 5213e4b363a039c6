/*
 * Sets accessible names through the accessibility property service, which is created on the first
 * SetName and kept until destruction. Each window that took a name is recorded so that Clear can
 * remove PROPID_ACC_NAME from it. The destructor clears first and only then releases the service,
 * because Clear needs the service.
 */
#include "win32/accessible_props.h"

#include <initguid.h>
#include <oleacc.h>

#include <string>

namespace {
// Converts from the ANSI code page in two passes. The first pass asks for the length including the
// terminator, for example 6 for "Drive". The second pass fills the string, and the resize drops
// the terminator, leaving 5 characters.
std::wstring Wide(const char* text)
{
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
    wide.resize(static_cast<std::size_t>(length - 1));
    return wide;
}
}  // namespace

CAccessibleProps::~CAccessibleProps()
{
    Clear();
    if (m_service != nullptr)
        m_service->Release();
}

bool CAccessibleProps::SetName(HWND window, const char* name)
{
    // Creation is tried only once. After a failure m_service stays null, and every later SetName
    // returns false without asking COM again.
    if (!m_serviceTried) {
        m_serviceTried = true;
        void* service = nullptr;
        if (SUCCEEDED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_IAccPropServices, &service)))
            m_service = static_cast<IAccPropServices*>(service);
    }
    if (m_service == nullptr || window == nullptr || name == nullptr)
        return false;
    std::wstring wide = Wide(name);
    if (FAILED(m_service->SetHwndPropStr(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                         PROPID_ACC_NAME, wide.c_str())))
        return false;
    m_named.push_back(window);
    return true;
}

void CAccessibleProps::Clear()
{
    if (m_service != nullptr) {
        MSAAPROPID name = PROPID_ACC_NAME;
        for (HWND window : m_named)
            m_service->ClearHwndProps(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &name, 1);
    }
    m_named.clear();
}
