// Reading and writing 4096 x 4096 FITS frames, ours against cfitsio, in the same run: a 16-bit
// camera frame (BZERO 32768) and a float frame. Every read goes into a freshly allocated buffer on
// both sides, every write produces a complete file from samples already in memory.
#include "core/FITS.h"
#include "core/PageBuffer.h"
#include "core/fimage.h"

#include <FreeImage.h>
#include <benchmark/benchmark.h>
#include <fitsio.h>

#include <cmath>
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qv;

constexpr int Side = 4096;
// 16,777,216 samples; the cast makes the product a long, the type the loops and cfitsio calls
// take.
constexpr long Count = static_cast<long>(Side) * Side;

// These are set by main before the benchmarks run. Registration happens earlier, during static
// initialisation, so file names are built inside the benchmark bodies.
std::filesystem::path Folder;
std::string File16, FileFloat;

struct TFrames {
    std::vector<std::uint16_t> Words;
    std::vector<float> Floats;
};

// Built once, on the first call. That call comes from main when it writes the input files, so no
// timed loop includes the work.
const TFrames& Frames() {
    static const TFrames frames = [] {
        TFrames f{std::vector<std::uint16_t>(Count), std::vector<float>(Count)};
        for (long i = 0; i < Count; ++i) {
            // The product is formed in a 64-bit long before the shift, so it does not overflow.
            // Words run from 1000 to 60999: i = 1 gives 2654435761 >> 20 = 2531, hence 3531.
            f.Words[i] = static_cast<std::uint16_t>(1000 + (i * 2654435761u >> 20) % 60000);
            // A smooth wave between -1000 and 1000, so the float file has negative and fractional
            // samples.
            f.Floats[i] = static_cast<float>(std::sin(i * 0.001) * 1000.0);
        }
        return f;
    }();
    return frames;
}

// cfitsio calls do nothing once status holds an error, so one check after a chain of calls reports
// the first failure. A failure ends the program, as a figure from a broken file would mean
// nothing.
void Check(int status, const char* what) {
    if (status == 0) return;
    char text[FLEN_STATUS];
    fits_get_errstatus(status, text);
    std::fprintf(stderr, "%s: %s\n", what, text);
    std::abort();
}

void CfitsioWrite(const std::string& name, int imageType, int dataType, const void* samples) {
    int status = 0;
    fitsfile* file = nullptr;
    long naxes[2] = {Side, Side};
    // The leading "!" tells cfitsio to replace an existing file; without it the second iteration
    // of a write benchmark would fail.
    fits_create_file(&file, ("!" + name).c_str(), &status);
    fits_create_img(file, imageType, 2, naxes, &status);
    // cfitsio counts elements from 1. The const_cast is there because its interface takes a plain
    // void pointer even for writing.
    fits_write_img(file, dataType, 1, Count, const_cast<void*>(samples), &status);
    fits_close_file(file, &status);
    Check(status, "cfitsio write");
}

// The durability our writer has: the data and the folder entry flushed to the disk.
void CfitsioWriteDurable(const std::string& name, int imageType, int dataType,
                         const void* samples) {
    CfitsioWrite(name, imageType, dataType, samples);
    for (const std::string& path : {name, Folder.string()}) {
        // The file was closed by cfitsio, so it is opened again just to be flushed. Read-only is
        // enough for fsync, and a folder cannot be opened any other way.
        const int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0 || fsync(fd) != 0) std::abort();
        close(fd);
    }
}

void CfitsioReadInto(const std::string& name, int dataType, void* samples) {
    int status = 0, anyNull = 0;
    fitsfile* file = nullptr;
    fits_open_file(&file, name.c_str(), READONLY, &status);
    // A null pointer for the null value turns off the check for undefined samples. For TUSHORT the
    // BZERO offset is applied, so the words come back as they were written.
    fits_read_img(file, dataType, 1, Count, nullptr, samples, &anyNull, &status);
    fits_close_file(file, &status);
    Check(status, "cfitsio read");
    benchmark::DoNotOptimize(samples);
}

// Into memory from the usual allocator, as a cfitsio program would do it.
template <class T> void CfitsioRead(const std::string& name, int dataType) {
    // new T[Count] leaves the samples uninitialised. make_unique would set them all to zero first
    // and add that pass to cfitsio's time.
    std::unique_ptr<T[]> samples(new T[Count]);
    CfitsioReadInto(name, dataType, samples.get());
}

// Into the same kind of block our reader gets (huge pages requested): shows how much of the
// difference is the memory rather than the reading.
template <class T> void CfitsioReadPaged(const std::string& name, int dataType) {
    TPageBuffer samples(Count * sizeof(T));
    CfitsioReadInto(name, dataType, samples.Data());
}

// Header and buffer are local, so each call pays for a fresh buffer and its release, as the
// cfitsio reads do.
void OursRead(const std::string& name) {
    TSilentSink sink;
    TFITSHeader header;
    TFITSBuffer buffer;
    if (ReadFITS(sink, name, header, buffer) != 0) std::abort();
    benchmark::DoNotOptimize(buffer.Samples.Data());
}

void OursWrite(const std::string& name, int bitpix, const void* samples) {
    TSilentSink sink;
    // FITS stores signed 16-bit integers, so unsigned words need the offset of 32768: 1000 is
    // stored as -31768 and 60999 as 28231. Floats need none.
    const TFITSHeader header =
        MakeFITSHeader(bitpix, Side, Side, 1, bitpix == 16 ? 32768 : 0, name);
    if (WriteFITS(sink, name, header, samples, Count) != 0) std::abort();
}

// Called after the loop, when the iteration count is final. range(0) is the bytes per sample given
// at registration: 2 makes 33,554,432 bytes an iteration, 4 makes 67,108,864.
void SetUp(benchmark::State& state) {
    state.SetBytesProcessed(state.iterations() * Count * static_cast<long>(state.range(0)));
}

// The read benchmarks differ only in the reader, the sample type and the kind of memory; all read
// the two files main wrote.
void BM_Read16_Ours(benchmark::State& state) {
    for (auto _ : state)
        OursRead(File16);
    SetUp(state);
}
void BM_Read16_Cfitsio(benchmark::State& state) {
    for (auto _ : state)
        CfitsioRead<std::uint16_t>(File16, TUSHORT);
    SetUp(state);
}
void BM_Read16_CfitsioPaged(benchmark::State& state) {
    for (auto _ : state)
        CfitsioReadPaged<std::uint16_t>(File16, TUSHORT);
    SetUp(state);
}
void BM_ReadFloat_Ours(benchmark::State& state) {
    for (auto _ : state)
        OursRead(FileFloat);
    SetUp(state);
}
void BM_ReadFloat_Cfitsio(benchmark::State& state) {
    for (auto _ : state)
        CfitsioRead<float>(FileFloat, TFLOAT);
    SetUp(state);
}
void BM_ReadFloat_CfitsioPaged(benchmark::State& state) {
    for (auto _ : state)
        CfitsioReadPaged<float>(FileFloat, TFLOAT);
    SetUp(state);
}
// Each write benchmark has a file name of its own and writes over it in every iteration.
void BM_Write16_Ours(benchmark::State& state) {
    const std::string name = (Folder / "w16-ours.fit").string();
    for (auto _ : state)
        OursWrite(name, 16, Frames().Words.data());
    SetUp(state);
}
// Nothing is flushed here, so the time may end with the data still in the system's cache.
// BM_Write16_CfitsioFsync is the one to hold against our writer.
void BM_Write16_Cfitsio(benchmark::State& state) {
    const std::string name = (Folder / "w16-cfitsio.fit").string();
    for (auto _ : state)
        CfitsioWrite(name, USHORT_IMG, TUSHORT, Frames().Words.data());
    SetUp(state);
}
void BM_Write16_CfitsioFsync(benchmark::State& state) {
    const std::string name = (Folder / "w16-cfitsio-fsync.fit").string();
    for (auto _ : state)
        CfitsioWriteDurable(name, USHORT_IMG, TUSHORT, Frames().Words.data());
    SetUp(state);
}
void BM_WriteFloat_Ours(benchmark::State& state) {
    const std::string name = (Folder / "wf-ours.fit").string();
    for (auto _ : state)
        OursWrite(name, -32, Frames().Floats.data());
    SetUp(state);
}
void BM_WriteFloat_Cfitsio(benchmark::State& state) {
    const std::string name = (Folder / "wf-cfitsio.fit").string();
    for (auto _ : state)
        CfitsioWrite(name, FLOAT_IMG, TFLOAT, Frames().Floats.data());
    SetUp(state);
}
void BM_WriteFloat_CfitsioFsync(benchmark::State& state) {
    const std::string name = (Folder / "wf-cfitsio-fsync.fit").string();
    for (auto _ : state)
        CfitsioWriteDurable(name, FLOAT_IMG, TFLOAT, Frames().Floats.data());
    SetUp(state);
}

// The whole open of the document: FreeImage's signature test, the FITS read into the bitmap, the
// display range and the screen bitmap.
void BM_Open16_TFImage(benchmark::State& state) {
    // The sink is declared outside the loop because each image keeps using it until destroyed.
    TSilentSink sink;
    for (auto _ : state) {
        TFImage image(sink);
        // Only a negative result counts as failure here, unlike ReadFITS and WriteFITS, where
        // anything but 0 does.
        if (image.LoadFromFile(File16) < 0) std::abort();
    }
    SetUp(state);
}
void BM_OpenFloat_TFImage(benchmark::State& state) {
    TSilentSink sink;
    for (auto _ : state) {
        TFImage image(sink);
        if (image.LoadFromFile(FileFloat) < 0) std::abort();
    }
    SetUp(state);
}

// CPU time of the whole process (every thread, kernel included): steadier than the wall clock
// when other work shares the machine.
#define QV_FITS_BENCH(name, bytes)                                                                 \
    BENCHMARK(name)                                                                                \
        ->Arg(bytes)                                                                               \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->MeasureProcessCPUTime()                                                                  \
        ->UseRealTime()                                                                            \
        ->MinTime(1.0)

// The second argument must match the sample size of the benchmark's file, as SetUp turns it into
// the throughput. Registration order is also the order of the report, which keeps the rivals next
// to each other.
QV_FITS_BENCH(BM_Read16_Ours, 2);
QV_FITS_BENCH(BM_Read16_Cfitsio, 2);
QV_FITS_BENCH(BM_Read16_CfitsioPaged, 2);
QV_FITS_BENCH(BM_ReadFloat_Ours, 4);
QV_FITS_BENCH(BM_ReadFloat_Cfitsio, 4);
QV_FITS_BENCH(BM_ReadFloat_CfitsioPaged, 4);
QV_FITS_BENCH(BM_Write16_Ours, 2);
QV_FITS_BENCH(BM_Write16_Cfitsio, 2);
QV_FITS_BENCH(BM_Write16_CfitsioFsync, 2);
QV_FITS_BENCH(BM_WriteFloat_Ours, 4);
QV_FITS_BENCH(BM_WriteFloat_Cfitsio, 4);
QV_FITS_BENCH(BM_WriteFloat_CfitsioFsync, 4);
QV_FITS_BENCH(BM_Open16_TFImage, 2);
QV_FITS_BENCH(BM_OpenFloat_TFImage, 4);

} // namespace

// This program needs its own main because the input files must exist before the first benchmark
// and be removed after the last.
int main(int argc, char** argv) {
    qv::KeepFreedMemory();
    benchmark::Initialize(&argc, argv);
    FreeImage_Initialise();
    // mkdtemp writes the unique name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/qv-fits-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    Folder = pattern;
    File16 = (Folder / "frame16.fit").string();
    FileFloat = (Folder / "framef.fit").string();
    // The files read are cfitsio's own, so both readers meet the same bytes.
    CfitsioWrite(File16, USHORT_IMG, TUSHORT, Frames().Words.data());
    CfitsioWrite(FileFloat, FLOAT_IMG, TFLOAT, Frames().Floats.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Removes the inputs and everything the write benchmarks left, since all of it lies under this
    // folder.
    std::filesystem::remove_all(Folder);
    FreeImage_DeInitialise();
    return 0;
}
