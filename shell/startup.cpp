#include "shell/startup.h"

#include "members/mimafrm.h"
#include "members/xiugaikaleibiefrm.h"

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
    mima = new Tmima;
}

void destroyRunLongDialogs()
{
    if (!g_created)
        return;
    g_created = false;
    delete mima;
    mima = nullptr;
    delete xiugaikaleibie;
    xiugaikaleibie = nullptr;
}
