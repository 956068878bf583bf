#include "shell/startup.h"

#include "members/xiugaikaleibiefrm.h"

void createRunLongDialogs()
{
    // Txiugaikaleibie, Txiugaihuiyuan, Tmima, Tyuedu, Txincaozuo, Txgcaozuo,
    // Txiugaidangan, Tdaoru, Txianjinbili: each is created here, in this order,
    // by the change that builds it.
    xiugaikaleibie = new Txiugaikaleibie;
}
