// The shared main of the benchmark programs: runs the set-up hooks and the
// benchmarks, then prints every figure against its reference.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_common.h"

namespace {

struct RatioTarget {
    std::string subject;
    std::string reference;
    double maxRatio;
};

// The registries, built on first use so that static initialisers may fill them.
std::vector<void (*)()>& Setups() {
    static std::vector<void (*)()> setups;
    return setups;
}

std::vector<RatioTarget>& Targets() {
    static std::vector<RatioTarget> targets;
    return targets;
}

// Prints the console report as usual and keeps each benchmark's CPU seconds
// per iteration, one value per repetition.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // Keeps the successful per-repetition runs, then prints as the console reporter does.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            times_[run.benchmark_name()].push_back(run.cpu_accumulated_time /
                                                   double(run.iterations));
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Median CPU seconds per iteration of name, or a negative value when it has none.
    double Median(const std::string& name) const {
        auto it = times_.find(name);
        if (it == times_.end()) return -1;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

    // The most repetitions any benchmark had.
    size_t MaxRepetitions() const {
        size_t n = 0;
        for (const auto& [name, v] : times_) n = std::max(n, v.size());
        return n;
    }

    // The benchmark names that start with prefix, in name order.
    std::vector<std::string> NamesWithPrefix(const std::string& prefix) const {
        std::vector<std::string> names;
        for (const auto& [name, v] : times_) {
            if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
        }
        return names;
    }

  private:
    std::map<std::string, std::vector<double>> times_;
};

// Seconds as microseconds or milliseconds; "-" for a missing time.
std::string FormatTime(double seconds) {
    char text[32];
    if (seconds < 0) return "-";
    if (seconds < 1e-3) {
        std::snprintf(text, sizeof text, "%.1f us", seconds * 1e6);
    } else {
        std::snprintf(text, sizeof text, "%.3f ms", seconds * 1e3);
    }
    return text;
}

// Prints one line per subject/reference pair and the count over target.
void PrintRatioTable(const RatioReporter& reporter) {
    if (Targets().empty()) return;
    std::printf("\nRatios to the reference (median CPU time per run over %zu repetition(s))\n",
                reporter.MaxRepetitions());
    std::printf("%-28s %12s   %-28s %12s %7s %8s\n", "figure", "time", "reference", "time", "ratio",
                "target");
    int over = 0, compared = 0;
    for (const RatioTarget& target : Targets()) {
        for (const std::string& name : reporter.NamesWithPrefix(target.subject + "/")) {
            const std::string reference = target.reference + name.substr(target.subject.size());
            const double time = reporter.Median(name), refTime = reporter.Median(reference);
            char ratio[16] = "-";
            const char* mark = "no reference";
            if (refTime > 0) {
                const double r = time / refTime;
                std::snprintf(ratio, sizeof ratio, "%.2f", r);
                mark = r <= target.maxRatio ? "ok" : "OVER";
                ++compared;
                if (r > target.maxRatio) ++over;
            }
            std::printf("%-28s %12s   %-28s %12s %7s   <=%.2f  %s\n", name.c_str(),
                        FormatTime(time).c_str(), reference.c_str(), FormatTime(refTime).c_str(),
                        ratio, target.maxRatio, mark);
        }
    }
    std::printf("%d of %d figures over target\n", over, compared);
}

}  // namespace

bool AddBenchmarkSetup(void (*fn)()) {
    Setups().push_back(fn);
    return true;
}

bool AddRatioTarget(const char* subject, const char* reference, double maxRatio) {
    Targets().push_back({subject, reference, maxRatio});
    return true;
}

// Exits 0 after a complete run whatever the ratios: the machine's load makes
// them advisory, and the table says which figures are over.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    for (void (*setup)() : Setups()) setup();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatioTable(reporter);
    benchmark::Shutdown();
    return 0;
}
