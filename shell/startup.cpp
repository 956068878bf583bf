#include "shell/startup.h"

#include "members/mimafrm.h"
#include "members/xiugaikaleibiefrm.h"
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
    mima = new Tmima;
    xiugaidangan = new Txiugaidangan;
}

void destroyRunLongDialogs()
{
    if (!g_created)
        return;
    g_created = false;
    delete xiugaidangan;
    xiugaidangan = nullptr;
    delete mima;
    mima = nullptr;
    delete xiugaikaleibie;
    xiugaikaleibie = nullptr;
}
