#include "shell/startup.h"

void createRunLongDialogs()
{
    // Txiugaikaleibie, Txiugaihuiyuan, Tmima, Tyuedu, Txincaozuo, Txgcaozuo,
    // Txiugaidangan, Tdaoru, Txianjinbili: each is created here, in this order,
    // by the change that builds it.
}
