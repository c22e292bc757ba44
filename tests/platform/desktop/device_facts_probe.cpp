// Prints the device facts this account sees, one per line, for the test that
// compares what root and an unprivileged account read on the same machine.
#include "desktop/DeviceFacts.h"

#include <cstdio>

int main()
{
    const platform::DeviceFacts facts = platform::readDeviceFacts();
    std::printf("smbios=%s\nboard=%s\ndisk=%s\ncpu=%s\nmachine=%s\n", facts.systemUuid.c_str(),
                facts.boardSerial.c_str(), facts.diskSerial.c_str(), facts.cpu.c_str(), facts.machineGuid.c_str());
    return 0;
}
