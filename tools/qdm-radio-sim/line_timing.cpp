#include "line_timing.h"

// On Linux the termios2 call reports any rate, also the ones without a B-constant (14400,
// 28800) that serial drivers set through BOTHER. Its header clashes with <termios.h>, so
// this file uses the kernel's definitions alone.
#if defined(__linux__)
#include <asm/ioctls.h>
#include <asm/termbits.h>
extern "C" int ioctl(int fd, unsigned long request, ...);
#else
#include <termios.h>
#endif

std::optional<LineFormat> lineFormat(int fd)
{
#if defined(__linux__)
    struct termios2 t
    {
    };
    if (ioctl(fd, TCGETS2, &t) != 0)
        return std::nullopt;
    const double rate = t.c_ospeed;
#else
    struct termios t
    {
    };
    if (tcgetattr(fd, &t) != 0)
        return std::nullopt;
    const double rate = cfgetospeed(&t);
#endif
    if (rate <= 0)
        return std::nullopt;
    int bits = 1; // start bit
    switch (t.c_cflag & CSIZE) {
    case CS5:
        bits += 5;
        break;
    case CS6:
        bits += 6;
        break;
    case CS7:
        bits += 7;
        break;
    default:
        bits += 8;
        break;
    }
    if (t.c_cflag & PARENB)
        bits += 1;
    bits += (t.c_cflag & CSTOPB) ? 2 : 1;
    return LineFormat{rate, bits};
}
