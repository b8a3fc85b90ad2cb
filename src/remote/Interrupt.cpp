#include "remote/Interrupt.h"

namespace tv::remote {

std::atomic<bool>& processInterrupt()
{
    static std::atomic<bool> flag{false};
    return flag;
}

} // namespace tv::remote
