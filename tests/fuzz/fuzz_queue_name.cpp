// Queue file names as any folder may hold them.

#include "host/queue.h"

#include <QString>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString name = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    if (auto parsed = tarvo::host::QueueName::parse(name)) {
        // A name that does not parse is accepted; one that does must keep its part number within 0
        // to 99.
        if (parsed->partNumber < 0 || parsed->partNumber > 99 || parsed->partCount > 99)
            __builtin_trap();
    }
    // The results are dropped: these calls only have to survive any text.
    tarvo::host::QueueName::listLineOf(name);
    tarvo::host::QueueName::pickAreaOf(name);
    tarvo::host::zeroPad(name, 6);
    return 0;
}
