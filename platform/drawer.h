#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// The cash drawer on the receipt printer's port: ESC/POS "generate pulse"
// commands, each sent as one line.
namespace platform {

// The first `count` (1 to 4) pulses, each followed by CR LF.
QByteArray drawerPulses(int count);

// The devices a port name stands for, in the order they are tried: "lpt1" to
// "lpt4" and "com1" to "com4" (any case); empty for any other name. The ini
// file's section "钱箱端口" may name one device per port (key "LPT1" ...);
// otherwise LPTn is /dev/usb/lp(n-1), then /dev/lp(n-1), and COMn /dev/ttyS(n-1).
QStringList drawerDevices(const QString &port);

// Sends the first `count` pulses to the port. "无", an unknown name or a
// device that cannot be opened sends nothing and says nothing. Only a serial,
// parallel or USB printer device (or a FIFO) is written; nothing is ever
// created or truncated.
void pulseCashDrawer(const QString &port, int count);

// True for a path that a pulse may be written to: a serial, parallel or USB
// printer device, or a FIFO.
bool isDrawerDevice(const QString &path);

// Test seam: takes (port, bytes) for a recognised port instead of the device.
using DrawerSink = std::function<void(const QString &port, const QByteArray &bytes)>;
void setDrawerSink(DrawerSink sink);

} // namespace platform
