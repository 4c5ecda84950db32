// Loading and saving a 20 MiB product database as XML text and as YBX, beside pugixml and expat
// parsing the same XML text, with the speeds and the ratios printed at the end.
//
// Every load builds a fresh tree and destroys it inside the timing, for our items and for
// pugixml's document alike: a program that loads a document also gives it back. Expat builds no
// tree at all, so its figure is the bare cost of reading the markup. Each load's peak memory is
// taken once in a fresh process of this program (so no pool or heap left over from another run
// serves it): the highest resident size during the load and the destruction, less the resident
// size with the input bytes already in memory.

#include "DatabaseDocument.h"
#include "support/BenchSupport.h"

#include "core/YException.h"
#include "core/codecs/YUTF8.h"
#include "core/values/YVariant.h"
#include "core/streams/YMemoryStream.h"

#include <expat.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace bench;
using namespace xml_bench;

constexpr int64_t kDocumentSize = int64_t{20} << 20;
constexpr int kIterations = 5;

const DatabaseDocument& Document() {
    static const DatabaseDocument document = MakeDatabaseDocument(kDocumentSize);
    return document;
}

int64_t TextSize() { return static_cast<int64_t>(Document().text.size()); }

template <int32_t N> std::string Utf8(const YTextStorage<N>& text) {
    const YBuffer bytes = EncodeUTF8(text, false);
    return std::string(reinterpret_cast<const char*>(bytes.GetData()),
                       static_cast<std::size_t>(bytes.GetSize()));
}

// Counts what is written and keeps none of it, so a save measures the writer alone.
class CountingSink : public YStream {
public:
    void Write(const void*, int64_t count) override { m_count += count; }
    void Flush() override {}
    int64_t GetPosition() override { return m_count; }
    int64_t GetCount() const { return m_count; }

private:
    int64_t m_count = 0;
};

std::vector<uint8_t> Saved(bool asText) {
    YMemoryStream stream;
    if (asText)
        Document().tree->WriteXML(stream, false, false);
    else
        Document().tree->SaveToStream(stream, false);
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetSize());
}

const std::vector<uint8_t>& YBXBytes() {
    static const std::vector<uint8_t> bytes = Saved(false);
    return bytes;
}

// Whether the two trees hold the same names, attributes and values (all compared as text), in the
// same order. Values are read as texts: asking an item or a node for its variant would turn each
// of them into a full variant, and the timed destruction of the checked tree would pay for that.
bool SameTree(const YXMLItem& first, const YXMLItem& second) {
    if (Utf8(first.GetName()) != Utf8(second.GetName())) return false;
    if (Utf8(first.GetValueText()) != Utf8(second.GetValueText())) return false;
    if (first.GetAttributes().GetCount() != second.GetAttributes().GetCount()) return false;
    for (const YXMLAttributeNode *a = first.GetAttributes().GetFirst(),
                                 *b = second.GetAttributes().GetFirst();
         a; a = a->GetNext(), b = b->GetNext())
        if (Utf8(a->GetName()) != Utf8(b->GetName()) ||
            Utf8(a->GetValueText()) != Utf8(b->GetValueText()))
            return false;
    if (first.GetSubItemCount() != second.GetSubItemCount()) return false;
    for (const YXMLItem *a = first.GetFirstSubItem(), *b = second.GetFirstSubItem(); a;
         a = a->GetNext(), b = b->GetNext())
        if (!SameTree(*a, *b)) return false;
    return true;
}

// Loads the bytes into a fresh item and destroys it again, each iteration; the first tree is
// checked against the generated one outside the timing.
void LoadBench(benchmark::State& state, const void* bytes, int64_t size, const char* form) {
    bool checked = false;
    for (auto _ : state) {
        auto item = std::make_unique<YXMLItem>();
        YMemoryStream stream;
        stream.AttachBuffer(bytes, size);
        try {
            item->LoadFromStream(stream);
        } catch (const YException& error) {
            state.SkipWithError((std::string(form) + " load failed: " + Utf8(error.GetMessage())).c_str());
            return;
        }
        if (!checked) {
            state.PauseTiming();
            checked = true;
            const bool same = SameTree(*item, *Document().tree);
            state.ResumeTiming();
            if (!same) {
                state.SkipWithError((std::string(form) + " load did not give the generated tree").c_str());
                return;
            }
        }
        item.reset();
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["items"] = benchmark::Counter(static_cast<double>(state.iterations() * Document().items),
                                                 benchmark::Counter::kIsRate);
}

template <typename Save> void SaveBench(benchmark::State& state, Save save, const char* form) {
    int64_t size = 0;
    for (auto _ : state) {
        CountingSink sink;
        try {
            save(sink);
        } catch (const YException& error) {
            state.SkipWithError((std::string(form) + " save failed: " + Utf8(error.GetMessage())).c_str());
            return;
        }
        size = sink.GetCount();
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["size"] = static_cast<double>(size);
}

void BM_LoadXMLText_YXMLItem(benchmark::State& state) {
    LoadBench(state, Document().text.data(), TextSize(), "XML text");
}

void BM_LoadYBX_YXMLItem(benchmark::State& state) {
    LoadBench(state, YBXBytes().data(), static_cast<int64_t>(YBXBytes().size()), "YBX");
}

void BM_SaveXMLText_YXMLItem(benchmark::State& state) {
    SaveBench(
        state, [](YStream& sink) { Document().tree->WriteXML(sink, false, false); }, "XML text");
}

void BM_SaveYBX_YXMLItem(benchmark::State& state) {
    SaveBench(
        state, [](YStream& sink) { Document().tree->SaveToStream(sink, false); }, "YBX");
}

void CountPugiNodes(const pugi::xml_node& node, int64_t& items, int64_t& attributes) {
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        ++items;
        for (const pugi::xml_attribute& attribute : child.attributes()) {
            static_cast<void>(attribute);
            ++attributes;
        }
        CountPugiNodes(child, items, attributes);
    }
}

void BM_Parse_pugixml(benchmark::State& state) {
    const std::string& text = Document().text;
    int64_t items = 0, attributes = 0;
    for (auto _ : state) {
        auto document = std::make_unique<pugi::xml_document>();
        const pugi::xml_parse_result result = document->load_buffer(text.data(), text.size());
        if (!result) {
            state.SkipWithError((std::string("pugixml: ") + result.description()).c_str());
            return;
        }
        if (items == 0) {
            state.PauseTiming();
            CountPugiNodes(*document, items, attributes);
            state.ResumeTiming();
        }
        document.reset();
    }
    if (items != Document().items || attributes != Document().attributes)
        state.SkipWithError("pugixml did not see every element and attribute");
    state.SetBytesProcessed(state.iterations() * TextSize());
    state.counters["items"] =
        benchmark::Counter(static_cast<double>(state.iterations() * items), benchmark::Counter::kIsRate);
}

struct ExpatCounts {
    int64_t items = 0;
    int64_t attributes = 0;
    int64_t textBytes = 0;
};

void XMLCALL OnExpatStart(void* data, const XML_Char*, const XML_Char** attributes) {
    auto* counts = static_cast<ExpatCounts*>(data);
    ++counts->items;
    for (; *attributes; attributes += 2) ++counts->attributes;
}

void XMLCALL OnExpatEnd(void*, const XML_Char*) {}

void XMLCALL OnExpatText(void* data, const XML_Char*, int length) {
    static_cast<ExpatCounts*>(data)->textBytes += length;
}

void BM_Parse_expat(benchmark::State& state) {
    const std::string& text = Document().text;
    ExpatCounts counts;
    for (auto _ : state) {
        counts = ExpatCounts();
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, &counts);
        XML_SetElementHandler(parser, OnExpatStart, OnExpatEnd);
        XML_SetCharacterDataHandler(parser, OnExpatText);
        const bool ok = XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
        const std::string message = ok ? "" : XML_ErrorString(XML_GetErrorCode(parser));
        XML_ParserFree(parser);
        if (!ok) {
            state.SkipWithError(("expat: " + message).c_str());
            return;
        }
    }
    if (counts.items != Document().items || counts.attributes != Document().attributes)
        state.SkipWithError("expat did not see every element and attribute");
    state.SetBytesProcessed(state.iterations() * TextSize());
    state.counters["items"] = benchmark::Counter(static_cast<double>(state.iterations() * counts.items),
                                                 benchmark::Counter::kIsRate);
}

// --- Peak memory, measured in a child process ---

constexpr const char* kProbeVariable = "KW_XML_PEAK_PROBE";

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"), 0 when it cannot be read.
int64_t StatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, prefix.size(), prefix) == 0) return std::atoll(line.c_str() + prefix.size());
    return 0;
}

// The probe's whole run: read the input file, then load and destroy it as the form says, and
// print how far the resident size rose above where it stood before the load.
int64_t ProbeLoad(const char* form, const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int64_t before = StatusKiB("VmRSS");
    // Resets the resident high-water mark to the present size, so the input's reading is left out.
    if (std::FILE* clear = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", clear);
        std::fclose(clear);
    }
    if (std::strcmp(form, "pugixml") == 0) {
        auto document = std::make_unique<pugi::xml_document>();
        if (!document->load_buffer(bytes.data(), bytes.size())) return -1;
        document.reset();
    } else if (std::strcmp(form, "expat") == 0) {
        ExpatCounts counts;
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, &counts);
        XML_SetElementHandler(parser, OnExpatStart, OnExpatEnd);
        XML_SetCharacterDataHandler(parser, OnExpatText);
        const bool ok = XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), 1) == XML_STATUS_OK;
        XML_ParserFree(parser);
        if (!ok) return -1;
    } else {
        auto item = std::make_unique<YXMLItem>();
        YMemoryStream stream;
        stream.AttachBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        try {
            item->LoadFromStream(stream);
        } catch (const YException&) {
            return -1;
        }
        item.reset();
    }
    return StatusKiB("VmHWM") - before;
}

// In a process started as a probe, the probe runs before the benchmarks would and ends it.
const bool kProbe = [] {
    const char* form = std::getenv(kProbeVariable);
    if (!form) return false;
    const char* path = std::getenv("KW_XML_PEAK_INPUT");
    std::printf("%lld\n", static_cast<long long>(path ? ProbeLoad(form, path) : -1));
    std::fflush(stdout);
    std::_Exit(0);
}();

// The input in a temporary file, for the probes.
class ProbeInput {
public:
    ProbeInput(const void* bytes, std::size_t size) {
        char path[] = "/tmp/kw_xml_bench_XXXXXX";
        const int fd = mkstemp(path);
        if (fd < 0) return;
        for (std::size_t done = 0; done < size;) {
            const ssize_t written = write(fd, static_cast<const char*>(bytes) + done, size - done);
            if (written <= 0) break;
            done += static_cast<std::size_t>(written);
        }
        close(fd);
        m_path = path;
    }
    ~ProbeInput() {
        if (!m_path.empty()) std::remove(m_path.c_str());
    }
    ProbeInput(const ProbeInput&) = delete;
    ProbeInput& operator=(const ProbeInput&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Peak memory of one load in MiB, or a negative number when the probe failed.
double PeakMiB(const char* form, const ProbeInput& input) {
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0 || input.Path().empty()) return -1;
    self[length] = 0;
    const std::string command =
        std::string(kProbeVariable) + "=" + form + " KW_XML_PEAK_INPUT=" + input.Path() + " '" + self + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    long long kib = -1;
    if (std::fscanf(pipe, "%lld", &kib) != 1) kib = -1;
    pclose(pipe);
    return kib < 0 ? -1 : static_cast<double>(kib) / 1024;
}

BENCHMARK(BM_LoadXMLText_YXMLItem)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kIterations);
BENCHMARK(BM_Parse_pugixml)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kIterations);
BENCHMARK(BM_Parse_expat)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kIterations);
BENCHMARK(BM_LoadYBX_YXMLItem)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kIterations);
BENCHMARK(BM_SaveXMLText_YXMLItem)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kIterations);
BENCHMARK(BM_SaveYBX_YXMLItem)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kIterations);

// The table runs in rounds, so each ratio below is the median of rounds in which both sides ran
// one after the other, in this process.
const bool kRounds = UseRounds();

// The speed of the second benchmark's form over the first's in each round: above 1, the second is
// faster.
void PrintSpeedRatio(const char* title, const char* first, const char* second) {
    const RoundFigure figure = TimeRatioOverRounds(first, second);
    if (figure.rounds > 0) std::printf("  %-32s %s\n", title, RoundFigureText(figure).c_str());
}

// Our XML-text load's peak memory over pugixml's, from five pairs of fresh processes taken in turn,
// so a change in the machine's load touches both sides of a pair alike.
void PrintPeakRatio(const ProbeInput& textInput) {
    std::vector<double> ratios;
    for (int pair = 0; pair < 5; ++pair) {
        const double ours = PeakMiB("text", textInput);
        const double theirs = PeakMiB("pugixml", textInput);
        if (ours < 0 || theirs <= 0) {
            std::printf("\nPeak memory: a probe failed\n");
            return;
        }
        ratios.push_back(ours / theirs);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("\nPeak memory, XML-text load / pugixml parse (median of 5 pairs): %.2f (spread %.2f-%.2f; "
                "below 1: ours takes less)\n",
                ratios[2], ratios.front(), ratios.back());
}

const bool kSummary = AddSummary([](const Runs& runs) {
    const DatabaseDocument& document = Document();
    std::printf("\nXML documents: a product database of %.1f MiB as XML text (%lld products, %lld items, "
                "%lld attributes), %.1f MiB as YBX\n",
                static_cast<double>(TextSize()) / (1 << 20), static_cast<long long>(document.products),
                static_cast<long long>(document.items), static_cast<long long>(document.attributes),
                static_cast<double>(YBXBytes().size()) / (1 << 20));
    const ProbeInput textInput(document.text.data(), document.text.size());
    const ProbeInput ybxInput(YBXBytes().data(), YBXBytes().size());
    static constexpr struct {
        const char* title;
        const char* benchmark;
        const char* probe; // the peak-memory probe's form, null for a save
        bool ybx;
    } kRows[] = {
        {"load XML text, YXMLItem", "BM_LoadXMLText_YXMLItem", "text", false},
        {"parse XML text, pugixml", "BM_Parse_pugixml", "pugixml", false},
        {"parse XML text, expat (no tree)", "BM_Parse_expat", "expat", false},
        {"load YBX, YXMLItem", "BM_LoadYBX_YXMLItem", "ybx", true},
        {"save XML text, YXMLItem", "BM_SaveXMLText_YXMLItem", nullptr, false},
        {"save YBX, YXMLItem", "BM_SaveYBX_YXMLItem", nullptr, false},
    };
    std::printf("%-34s %10s %14s %14s\n", "", "MB/s", "ms/document", "peak MiB");
    for (const auto& row : kRows) {
        const auto* run = FindRun(runs, row.benchmark);
        if (!run) {
            std::printf("%-34s %10s %14s %14s\n", row.title, "-", "-", "-");
            continue;
        }
        std::printf("%-34s %10.1f %14.1f", row.title, CounterOf(run, "bytes_per_second") / 1e6,
                    SecondsOf(run) * 1e3);
        const double peak = row.probe ? PeakMiB(row.probe, row.ybx ? ybxInput : textInput) : -1;
        if (peak >= 0)
            std::printf(" %14.1f\n", peak);
        else
            std::printf(" %14s\n", "-");
    }
    std::printf("(MB/s of the form's own bytes, 10^6 bytes; a save counts the bytes it writes; a load's\n"
                "time includes destroying the tree; peak: the most memory a load and its destruction\n"
                "took above the input bytes, in a fresh process)\n");
    if (FindRun(runs, "BM_SaveXMLText_YXMLItem")) {
        // The generated text is meant to be exactly what the writer makes of the tree, so that
        // every parser reads the form our documents are stored in.
        const std::vector<uint8_t> written = Saved(true);
        const bool same = std::string(written.begin(), written.end()) == document.text;
        std::printf("The saved XML text %s the generated text.\n", same ? "equals" : "DIFFERS FROM");
    }

    const double ours = SecondsOf(FindRun(runs, "BM_LoadXMLText_YXMLItem"));
    const double pugixml = SecondsOf(FindRun(runs, "BM_Parse_pugixml"));
    const double ybx = SecondsOf(FindRun(runs, "BM_LoadYBX_YXMLItem"));
    std::printf("\nSpeed ratios on the same document (above 1: the first is faster)\n");
    if (ours > 0) {
        PrintSpeedRatio("XML-text load / pugixml parse", "BM_Parse_pugixml", "BM_LoadXMLText_YXMLItem");
        PrintSpeedRatio("XML-text load / expat parse", "BM_Parse_expat", "BM_LoadXMLText_YXMLItem");
        PrintSpeedRatio("YBX load / XML-text load", "BM_LoadXMLText_YXMLItem", "BM_LoadYBX_YXMLItem");
    } else {
        std::printf("  (no XML-text load figure: the load failed or was filtered out)\n");
    }
    if (ybx > 0) {
        PrintSpeedRatio("YBX load / pugixml parse", "BM_Parse_pugixml", "BM_LoadYBX_YXMLItem");
        PrintSpeedRatio("YBX load / expat parse", "BM_Parse_expat", "BM_LoadYBX_YXMLItem");
    }
    if (ours > 0 && pugixml > 0) PrintPeakRatio(textInput);
});

} // namespace
