/*
 * Creates and frees the nine dialogs kept for the whole run, each stored in its global. g_created
 * makes a repeated call of either function do nothing.
 */
#include "shell/startup.h"

#include "members/daorufrm.h"
#include "members/mimafrm.h"
#include "members/xiugaihuiyuanfrm.h"
#include "members/xiugaikaleibiefrm.h"
#include "messaging/yuedufrm.h"
#include "sales/xiugaidanganfrm.h"
#include "shell/xianjinbilifrm.h"
#include "shell/xgcaozuofrm.h"
#include "shell/xincaozuofrm.h"

namespace {
bool g_created = false;
}

void createRunLongDialogs()
{
    // A second call returns here, so no dialog is created twice and none is leaked.
    if (g_created)
        return;
    g_created = true;
    // In this order: Txiugaikaleibie, Txiugaihuiyuan, Tmima, Tyuedu, Txincaozuo,
    // Txgcaozuo, Txiugaidangan, Tdaoru, Txianjinbili.
    xiugaikaleibie = new Txiugaikaleibie;
    xiugaihuiyuan = new Txiugaihuiyuan;
    mima = new Tmima;
    yuedu = new Tyuedu;
    xincaozuo = new Txincaozuo;
    xgcaozuo = new Txgcaozuo;
    xiugaidangan = new Txiugaidangan;
    daoru = new Tdaoru;
    xianjinbili = new Txianjinbili;
}

void destroyRunLongDialogs()
{
    if (!g_created)
        return;
    g_created = false;
    // Freed in the reverse order of creation. Each global is reset to null so that no dangling
    // pointer is left behind.
    delete xianjinbili;
    xianjinbili = nullptr;
    delete daoru;
    daoru = nullptr;
    delete xiugaidangan;
    xiugaidangan = nullptr;
    delete xgcaozuo;
    xgcaozuo = nullptr;
    delete xincaozuo;
    xincaozuo = nullptr;
    delete yuedu;
    yuedu = nullptr;
    delete mima;
    mima = nullptr;
    delete xiugaihuiyuan;
    xiugaihuiyuan = nullptr;
    delete xiugaikaleibie;
    xiugaikaleibie = nullptr;
}
