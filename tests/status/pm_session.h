// The window system over a headless screen, for the tests that need a real mail button:
// BarText puts its bitmap on the button through the button's own window parameters.
#pragma once

#include "display/headless/headless.h"
#include "pm/ctls.h"
#include "pm/win.h"
#include "system/startup.h"

#include <memory>

class PmSession {
public:
    PmSession()
    {
        startup::set_driver_factory([] { return std::make_unique<display::headless::HeadlessDriver>(); });
        m_hab = WinInitialize(0);
        m_hmq = WinCreateMsgQueue(m_hab, 0);
    }
    ~PmSession()
    {
        WinDestroyMsgQueue(m_hmq);
        WinTerminate(m_hab);
        startup::set_driver_factory({});
    }
    PmSession(PmSession const&) = delete;
    PmSession& operator=(PmSession const&) = delete;

    // A bitmap button like the bar's mail button (id 22).
    static HWND create_button()
    {
        return WinCreateWindow(HWND_DESKTOP, WC_BUTTON, "", BS_PUSHBUTTON | BS_BITMAP, 0, 0, 17, 17, NULLHANDLE,
            HWND_TOP, 22, nullptr, nullptr);
    }

    // The bitmap the button shows now.
    static HBITMAP button_image(HWND button)
    {
        BTNCDATA data {};
        WNDPARAMS params {};
        params.fsStatus = WPM_CTLDATA;
        params.cbCtlData = sizeof data;
        params.pCtlData = &data;
        WinSendMsg(button, WM_QUERYWINDOWPARAMS, &params, nullptr);
        return data.hImage;
    }

private:
    HAB m_hab { NULLHANDLE };
    HMQ m_hmq { NULLHANDLE };
};
