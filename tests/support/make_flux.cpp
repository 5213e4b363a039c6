// Makes a flux image of a disk image for the shell tests, with faults.
// Usage: make_flux IMAGE OUT.scp [--revolutions N] [--speed-up FRACTION]
//        [--jitter NS] [--rate KBIT] [--rpm RPM]
//        [--changed SECTOR[:REV]] [--missing SECTOR[:REV]] [--weak SECTOR]
//        [--tracks N]
// REV counts from 0; without it, every revolution.  The image's size names
// its format.

#include "tests/support/flux_disk.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {
FluxFault FaultOf(FluxFaultKind kind, const std::string& text)
{
    const std::size_t colon = text.find(':');
    FluxFault fault{kind, std::atoi(text.c_str()), -1};
    if (colon != std::string::npos)
        fault.revolution = std::atoi(text.c_str() + colon + 1);
    return fault;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_flux IMAGE OUT.scp [options]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<std::uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const DiskFormat* format = FormatOfSize(static_cast<long long>(image.size()));
    if (format == nullptr) {
        std::fprintf(stderr, "make_flux: %s is of no known format's size\n", argv[1]);
        return 2;
    }
    FluxDiskSpec spec;
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--revolutions")
            spec.revolutions = std::atoi(value.c_str());
        else if (option == "--speed-up")
            spec.timing.speedUp = std::atof(value.c_str());
        else if (option == "--jitter")
            spec.timing.jitterNs = std::atof(value.c_str());
        else if (option == "--rate")
            spec.dataRateKbitPerSecond = std::atoi(value.c_str());
        else if (option == "--rpm")
            spec.rpm = std::atoi(value.c_str());
        else if (option == "--tracks")
            spec.tracks = std::atoi(value.c_str());
        else if (option == "--changed")
            spec.faults.push_back(FaultOf(FluxFaultKind::DataChanged, value));
        else if (option == "--missing")
            spec.faults.push_back(FaultOf(FluxFaultKind::Missing, value));
        else if (option == "--weak")
            spec.faults.push_back(FaultOf(FluxFaultKind::WeakBits, value));
        else {
            std::fprintf(stderr, "make_flux: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    std::string error;
    if (!WriteFluxDisk(argv[2], *format, image, spec, error)) {
        std::fprintf(stderr, "make_flux: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
