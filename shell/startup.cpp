#include "shell/startup.h"

#include "members/mimafrm.h"
#include "members/xiugaihuiyuanfrm.h"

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
    xiugaihuiyuan = new Txiugaihuiyuan;
    mima = new Tmima;
}

void destroyRunLongDialogs()
{
    if (!g_created)
        return;
    g_created = false;
    delete mima;
    mima = nullptr;
    delete xiugaihuiyuan;
    xiugaihuiyuan = nullptr;
}
