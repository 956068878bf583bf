#include "shell/startup.h"

#include "members/mimafrm.h"
#include "members/xiugaihuiyuanfrm.h"
#include "members/xiugaikaleibiefrm.h"
#include "messaging/yuedufrm.h"
#include "sales/xiugaidanganfrm.h"

namespace {
bool g_created = false;
}

void createRunLongDialogs()
{
    if (g_created)
        return;
    g_created = true;
    // In this order: Txiugaikaleibie, Txiugaihuiyuan, Tmima, Tyuedu, Txincaozuo,
    // Txgcaozuo, Txiugaidangan, Tdaoru, Txianjinbili.
    xiugaikaleibie = new Txiugaikaleibie;
    xiugaihuiyuan = new Txiugaihuiyuan;
    mima = new Tmima;
    yuedu = new Tyuedu;
    xiugaidangan = new Txiugaidangan;
}

void destroyRunLongDialogs()
{
    if (!g_created)
        return;
    g_created = false;
    delete xiugaidangan;
    xiugaidangan = nullptr;
    delete yuedu;
    yuedu = nullptr;
    delete mima;
    mima = nullptr;
    delete xiugaihuiyuan;
    xiugaihuiyuan = nullptr;
    delete xiugaikaleibie;
    xiugaikaleibie = nullptr;
}
