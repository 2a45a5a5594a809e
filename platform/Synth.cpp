#include "platform/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

namespace encore {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kBeat = 60.0 / 120.0;  // seconds
constexpr double kLoopBeats = 8;        // two bars of 4/4
constexpr double kForever = 1e9;        // a decay that never falls

using Samples = std::vector<double>;

double Frequency(const double midi)
{
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

size_t SamplesIn(const double seconds, const int rate)
{
    return static_cast<size_t>(std::lround(std::max(0.0, seconds) * rate));
}

// xorshift32, so that the noise is the same on every machine and every run.
class Noise {
public:
    explicit Noise(const uint32_t seed) : state_(seed != 0 ? seed : 1) {}
    double Next()  // -1 up to 1
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483648.0 - 1.0;
    }

private:
    uint32_t state_;
};

// A state-variable filter in its trapezoidal form: stays stable while its
// cutoff moves, which the bass's closing low-pass needs.
class Filter {
public:
    Filter(const int rate, const double cutoff, const double q) : rate_(rate) { Tune(cutoff, q); }

    void Tune(const double cutoff, const double q)
    {
        const double g = std::tan(kPi * std::clamp(cutoff, 10.0, 0.45 * rate_) / rate_);
        k_ = 1.0 / q;
        a1_ = 1.0 / (1.0 + g * (g + k_));
        a2_ = g * a1_;
        a3_ = g * a2_;
    }
    double Low(const double in) { return Step(in).low; }
    double High(const double in)
    {
        const Out out = Step(in);
        return in - k_ * out.band - out.low;
    }

private:
    struct Out {
        double low, band;
    };
    Out Step(const double in)
    {
        const double v3 = in - ic2_;
        const double v1 = a1_ * ic1_ + a2_ * v3;
        const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2 * v1 - ic1_;
        ic2_ = 2 * v2 - ic2_;
        return {v2, v1};
    }

    double rate_;
    double k_ = 1, a1_ = 0, a2_ = 0, a3_ = 0;
    double ic1_ = 0, ic2_ = 0;
};

// One resonance of the vocal tract (Klatt's cascade form): a peak at the
// formant that leaves low frequencies as they are, so that a chain of them
// shapes a vowel without losing the voice's body.
class Formant {
public:
    void Tune(const int rate, const double frequency, const double bandwidth)
    {
        const double t = 1.0 / rate;
        c_ = -std::exp(-2 * kPi * bandwidth * t);
        b_ = 2 * std::exp(-kPi * bandwidth * t) * std::cos(2 * kPi * frequency * t);
        a_ = 1 - b_ - c_;
    }
    double Step(const double in)
    {
        const double out = a_ * in + b_ * y1_ + c_ * y2_;
        y2_ = y1_;
        y1_ = out;
        return out;
    }

private:
    double a_ = 1, b_ = 0, c_ = 0;
    double y1_ = 0, y2_ = 0;
};

// The step of a sawtooth smoothed over one sample on each side, so that
// high notes do not fold back as whistles below them.
double PolyBlep(double t, const double dt)
{
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

double Saw(const double phase, const double dt)
{
    return 2 * phase - 1 - PolyBlep(phase, dt);
}

// Loudness over a note: a linear rise over `attack` seconds, a fall from 1
// towards `sustain` with the time constant `decay`, and a linear fade to
// silence over the last `release` seconds, so that no note starts or stops
// with a click.
struct Envelope {
    double attack = 0.001;
    double decay = kForever;
    double sustain = 1;
    double release = 0.01;
};

void Shape(Samples& sound, const int rate, const Envelope& envelope)
{
    const double attack = std::max(1.0, envelope.attack * rate);
    const double decay = std::max(1.0, envelope.decay * rate);
    const size_t release =
        std::clamp<size_t>(SamplesIn(envelope.release, rate), 1, std::max<size_t>(1, sound.size()));
    const size_t fadeFrom = sound.size() - std::min(release, sound.size());
    for (size_t i = 0; i < sound.size(); ++i) {
        const double at = static_cast<double>(i);
        double level = at < attack
                           ? at / attack
                           : envelope.sustain + (1 - envelope.sustain) * std::exp(-(at - attack) / decay);
        if (i >= fadeFrom) level *= static_cast<double>(sound.size() - i) / static_cast<double>(release + 1);
        sound[i] *= level;
    }
}

// A part being made. A loop brings whatever rings past its end round to its
// start, so that it plays on without a seam; a one-shot cuts it off.
class Track {
public:
    Track(const int rate, const double seconds, const bool loop)
        : rate_(rate), loop_(loop), samples_(SamplesIn(seconds, rate), 0.0)
    {
    }
    size_t At(const double seconds) const { return SamplesIn(seconds, rate_); }
    size_t AtBeat(const double beat) const { return At(beat * kBeat); }

    void Add(const size_t start, const Samples& sound, const double gain = 1)
    {
        const size_t length = samples_.size();
        if (length == 0) return;
        for (size_t i = 0; i < sound.size(); ++i) {
            size_t at = start + i;
            if (at >= length) {
                if (!loop_) break;
                at %= length;
            }
            samples_[at] += gain * sound[i];
        }
    }
    Samples& samples() { return samples_; }

private:
    int rate_;
    bool loop_;
    Samples samples_;
};

// A darker copy of a loop: the low-pass runs round it twice and keeps the
// second lap, which starts from where the first ended, so the copy loops too.
Samples Darker(const Samples& loop, const int rate, const double cutoff)
{
    Filter filter(rate, cutoff, 0.7);
    for (const double sample : loop) filter.Low(sample);
    Samples dark(loop.size());
    for (size_t i = 0; i < loop.size(); ++i) dark[i] = filter.Low(loop[i]);
    return dark;
}

// Adds `copy` to the loop `delay` samples later, coming round at the end.
void AddLater(Samples& loop, const Samples& copy, const size_t delay, const double gain)
{
    const size_t length = loop.size();
    if (length == 0) return;
    const size_t shift = delay % length;
    for (size_t i = 0; i < length; ++i) loop[(i + shift) % length] += gain * copy[i];
}

// Repeats of the part a dotted eighth apart, each darker and quieter.
void Echo(Samples& loop, const int rate, const double gain, const int repeats)
{
    const size_t delay = SamplesIn(0.75 * kBeat, rate);
    Samples repeat = loop;
    double level = 1;
    for (int i = 1; i <= repeats; ++i) {
        repeat = Darker(repeat, rate, 3500);
        level *= gain;
        AddLater(loop, repeat, delay * static_cast<size_t>(i), level);
    }
}

// The room the band plays in: a few early reflections, darker than the sound
// itself. Every part gets the same room, so that they sound like one band in
// one place.
void Room(Samples& loop, const int rate)
{
    struct Reflection {
        double seconds, gain;
    };
    constexpr Reflection kReflections[] = {
        {0.013, 0.14}, {0.021, 0.11}, {0.034, 0.08}, {0.047, 0.06}, {0.062, 0.045}, {0.083, 0.03},
    };
    const Samples wet = Darker(loop, rate, 2800);
    for (const Reflection& reflection : kReflections)
        AddLater(loop, wet, SamplesIn(reflection.seconds, rate), reflection.gain);
}

// --- instruments -------------------------------------------------------------------

// A plucked string (Karplus-Strong), tuned to the cent by an all-pass filter
// in its loop. `ring`: seconds for the string to fall by 60 dB; `brightness`
// (0 to 1): how much of the pick's noise is left in the tone.
Samples Pluck(const int rate, const double frequency, const double seconds, const double ring,
              const double brightness, Noise& noise)
{
    const double period = rate / frequency;
    const auto delay = static_cast<size_t>(std::max(2.0, std::floor(period - 0.6)));
    const double rest = period - 0.5 - static_cast<double>(delay);  // left for the all-pass
    const double c = (1 - rest) / (1 + rest);
    const double loss = std::pow(10.0, -3.0 / (frequency * ring));

    Samples line(delay);
    double smooth = 0;
    for (double& sample : line) {
        smooth += brightness * (noise.Next() - smooth);
        sample = smooth;
    }
    double mean = 0;
    for (const double sample : line) mean += sample / static_cast<double>(delay);
    double peak = 1e-9;
    for (double& sample : line) {
        sample -= mean;  // no offset left to die away slowly
        peak = std::max(peak, std::abs(sample));
    }
    for (double& sample : line) sample /= peak;

    Samples out(SamplesIn(seconds, rate));
    size_t at = 0;
    double last = 0, passIn = 0, passOut = 0;
    for (double& sample : out) {
        const double x = line[at];
        sample = x;
        const double average = 0.5 * (x + last);
        last = x;
        passOut = c * average + passIn - c * passOut;
        passIn = average;
        line[at] = passOut * loss;
        at = (at + 1) % delay;
    }
    return out;
}

struct Vowel {
    double f1, f2, f3;  // formants, Hz
};
constexpr Vowel kAh{800, 1200, 2800};
constexpr Vowel kOh{520, 900, 2600};
constexpr Vowel kEh{580, 1750, 2650};
constexpr Vowel kLiquid{360, 1050, 2700};  // the tongue of an "l", where each syllable starts

// One sung syllable: a glottal pulse (a sawtooth rolled off) with a breath of
// noise through the formants of the vowel. The pitch slides in from the note
// before, the vowel opens from an "l", and vibrato grows as the note is held.
Samples Syllable(const int rate, const double from, const double to, const double seconds, const Vowel& vowel,
                 Noise& noise)
{
    constexpr size_t kRetune = 16;  // samples between formant updates
    Samples out(SamplesIn(seconds, rate));
    Filter tilt(rate, 900, 0.7);
    std::array<Formant, 3> tract;
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double slide = std::min(1.0, t / 0.06);
        const double eased = slide * slide * (3 - 2 * slide);
        const double vibrato =
            1 + 0.007 * std::sin(2 * kPi * 5.3 * t) * std::clamp((t - 0.15) / 0.25, 0.0, 1.0);
        const double frequency = from * std::pow(to / from, eased) * vibrato;
        const double dt = frequency / rate;
        phase += dt;
        phase -= std::floor(phase);

        if (i % kRetune == 0) {
            const double open = std::min(1.0, t / 0.05);
            const auto towards = [open](double closed, double wide) {
                return closed + (wide - closed) * open;
            };
            tract[0].Tune(rate, towards(kLiquid.f1, vowel.f1), 120);
            tract[1].Tune(rate, towards(kLiquid.f2, vowel.f2), 140);
            tract[2].Tune(rate, towards(kLiquid.f3, vowel.f3), 200);
        }
        double sample = tilt.Low(Saw(phase, dt)) + 0.04 * noise.Next();
        for (Formant& formant : tract) sample = formant.Step(sample);
        out[i] = sample;
    }
    // Where a harmonic meets a formant the tract rings loud; a singer evens that out.
    double energy = 0;
    for (const double sample : out) energy += sample * sample;
    const double level = std::sqrt(energy / static_cast<double>(std::max<size_t>(1, out.size())));
    for (double& sample : out) sample /= std::max(level, 1e-9);
    Shape(out, rate, {.attack = 0.03, .decay = 0.5, .sustain = 0.8, .release = 0.06});
    return out;
}

// A round electric bass note: a sawtooth over a sine, under a low-pass that
// closes just after the finger leaves the string.
Samples BassNote(const int rate, const double frequency, const double seconds)
{
    Samples out(SamplesIn(seconds, rate));
    Filter lowPass(rate, 1400, 0.9);
    const double dt = frequency / rate;
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        if (i % 16 == 0) lowPass.Tune(260 + 1100 * std::exp(-t / 0.06), 0.9);
        const double saw = lowPass.Low(Saw(phase, dt));
        out[i] = std::tanh(1.2 * (0.55 * saw + 0.6 * std::sin(2 * kPi * phase)));
        phase += dt;
        phase -= std::floor(phase);
    }
    Shape(out, rate, {.attack = 0.004, .decay = 0.25, .sustain = 0.55, .release = 0.03});
    return out;
}

Samples Kick(const int rate, Noise& noise)
{
    Samples out(SamplesIn(0.32, rate));
    Filter beater(rate, 4000, 0.7);
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        phase += (48 + 110 * std::exp(-t * 28)) / rate;
        const double body = std::sin(2 * kPi * phase) * std::exp(-t * 9);
        const double click = 0.3 * beater.Low(noise.Next()) * std::exp(-t * 400);
        out[i] = std::tanh(1.4 * (body + click));
    }
    Shape(out, rate, {.attack = 0.0005, .release = 0.02});
    return out;
}

Samples Snare(const int rate, Noise& noise)
{
    Samples out(SamplesIn(0.22, rate));
    Filter wires(rate, 1800, 0.7);
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        phase += (185 + 40 * std::exp(-t * 60)) / rate;
        const double head =
            (std::sin(2 * kPi * phase) + 0.4 * std::sin(2 * kPi * 1.59 * phase)) * std::exp(-t * 25);
        const double rattle = wires.High(noise.Next()) * std::exp(-t * 16);
        out[i] = 0.55 * head + 0.7 * rattle;
    }
    Shape(out, rate, {.attack = 0.0005, .release = 0.03});
    return out;
}

Samples HiHat(const int rate, const double seconds, const double decay, Noise& noise)
{
    Samples out(SamplesIn(seconds, rate));
    Filter metal(rate, 7000, 0.7);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        out[i] = metal.High(noise.Next()) * std::exp(-t / decay);
    }
    Shape(out, rate, {.attack = 0.0003, .release = std::min(0.01, seconds / 4)});
    return out;
}

// A small bell or mallet: harmonic partials that die away the faster the
// higher they are.
Samples Bell(const int rate, const double frequency, const double seconds, const double decay)
{
    struct Partial {
        double ratio, gain;
    };
    constexpr Partial kPartials[] = {{1, 1}, {2, 0.45}, {3, 0.2}, {4, 0.1}};
    Samples out(SamplesIn(seconds, rate));
    for (const Partial& partial : kPartials) {
        const double f = frequency * partial.ratio;
        if (f > 0.45 * rate) continue;
        // A sine turned a step each sample, shrinking as it goes: no sin or exp per sample.
        const double step = 2 * kPi * f / rate;
        const double turnCos = std::cos(step), turnSin = std::sin(step);
        const double fall = std::exp(-partial.ratio / (decay * rate));
        double x = 1, y = 0, level = partial.gain;
        for (double& sample : out) {
            sample += level * y;
            const double turned = x * turnCos - y * turnSin;
            y = y * turnCos + x * turnSin;
            x = turned;
            level *= fall;
        }
    }
    Shape(out, rate, {.attack = 0.001, .release = 0.02});
    return out;
}

// --- the band ------------------------------------------------------------------------

// The song's chords, one every two beats.
constexpr int kChords = 4;
constexpr std::array<int, kChords> kBassRoots = {45, 41, 48, 43};  // A2 F2 C3 G2

Samples Vocals(const int rate)
{
    struct Note {
        double beat, beats;
        int midi;
        Vowel vowel;
    };
    // A hook that sits on the chords: A C E over A minor, D C A over F, G A C
    // over C, B C D over G leading back to the A.
    constexpr Note kMelody[] = {
        {0.0, 0.5, 69, kAh}, {0.5, 0.5, 72, kOh},  {1.0, 1.0, 76, kAh},   {2.0, 0.5, 74, kEh},
        {2.5, 0.5, 72, kOh}, {3.0, 1.0, 69, kAh},  {4.0, 0.5, 67, kOh},   {4.5, 0.5, 69, kAh},
        {5.0, 1.0, 72, kEh}, {6.0, 0.75, 71, kOh}, {6.75, 0.25, 72, kAh}, {7.0, 0.75, 74, kAh},
    };
    Track track(rate, kLoopBeats * kBeat, true);
    Noise breath(5);
    double previous = Frequency(kMelody[std::size(kMelody) - 1].midi);
    for (const Note& note : kMelody) {
        const double frequency = Frequency(note.midi);
        const double gain = note.beats >= 1 ? 1.0 : 0.85;  // the held notes carry the line
        track.Add(track.AtBeat(note.beat),
                  Syllable(rate, previous, frequency, note.beats * kBeat * 0.95, note.vowel, breath), gain);
        previous = frequency;
    }
    Echo(track.samples(), rate, 0.22, 2);
    Room(track.samples(), rate);
    return track.samples();
}

Samples Guitar(const int rate)
{
    // The open chords on the five upper strings (A D G B e), A minor, F, C, G.
    constexpr int kStrings = 5;
    constexpr std::array<std::array<int, kStrings>, kChords> kVoicings = {{
        {45, 52, 57, 60, 64},
        {48, 53, 57, 60, 65},
        {48, 52, 55, 60, 64},
        {47, 50, 55, 59, 67},
    }};
    struct Stroke {
        int sixteenth;  // within the chord's two beats
        bool down;
        double gain;
    };
    // Down, rest, down, up, rest, up, down, up.
    constexpr Stroke kPattern[] = {{0, true, 1.0},  {2, true, 0.8}, {3, false, 0.6},
                                   {5, false, 0.6}, {6, true, 0.8}, {7, false, 0.6}};
    constexpr double kDownSpread = 0.009;  // seconds from one string to the next
    constexpr double kUpSpread = 0.007;
    constexpr int kUpStrings = 3;  // an up-stroke catches the top strings only

    struct Pick {
        double seconds;
        int string, midi;
        double gain, brightness;
    };
    std::vector<Pick> picks;
    for (int chord = 0; chord < kChords; ++chord) {
        for (const Stroke& stroke : kPattern) {
            const double start = (chord * 2 + stroke.sixteenth * 0.25) * kBeat;
            const int count = stroke.down ? kStrings : kUpStrings;
            for (int k = 0; k < count; ++k) {
                const int string = stroke.down ? k : kStrings - 1 - k;
                const double spread = stroke.down ? kDownSpread : kUpSpread;
                const double gain = stroke.gain * (string == 0 ? 0.8 : 1.0);
                picks.push_back(
                    {start + k * spread, string, kVoicings[chord][string], gain, 0.35 + 0.4 * stroke.gain});
            }
        }
    }

    Track track(rate, kLoopBeats * kBeat, true);
    Noise pick(7);
    const double loop = kLoopBeats * kBeat;
    for (const Pick& current : picks) {
        // A string rings until it is struck again, round the loop if need be.
        double next = kForever;
        for (const Pick& other : picks) {
            if (other.string != current.string) continue;
            double gap = other.seconds - current.seconds;
            if (gap <= 0) gap += loop;
            next = std::min(next, gap);
        }
        Samples string =
            Pluck(rate, Frequency(current.midi), std::min(next + 0.005, 1.5), 3.0, current.brightness, pick);
        Shape(string, rate, {.attack = 0.001, .release = 0.012});  // the next stroke's finger mutes it
        track.Add(track.At(current.seconds), string, current.gain);
    }
    Room(track.samples(), rate);
    return track.samples();
}

Samples Bass(const int rate)
{
    struct Step {
        double beat;
        int interval;  // semitones over the root
        double gain;
    };
    // Eighths: the root twice, its octave, its fifth.
    constexpr Step kLine[] = {{0.0, 0, 1.0}, {0.5, 0, 0.8}, {1.0, 12, 0.85}, {1.5, 7, 0.8}};
    Track track(rate, kLoopBeats * kBeat, true);
    for (int chord = 0; chord < kChords; ++chord)
        for (const Step& step : kLine)
            track.Add(track.AtBeat(chord * 2 + step.beat),
                      BassNote(rate, Frequency(kBassRoots[chord] + step.interval), 0.45 * kBeat), step.gain);
    Room(track.samples(), rate);
    return track.samples();
}

Samples Drums(const int rate)
{
    Track track(rate, kLoopBeats * kBeat, true);
    Noise noise(11);
    for (int bar = 0; bar < 2; ++bar) {
        const double first = bar * 4.0;
        // The kick pushes the third beat of the first bar and lands on it in the second.
        for (const double beat : {0.0, 1.5, bar == 1 ? 2.0 : 2.5})
            track.Add(track.AtBeat(first + beat), Kick(rate, noise), 1.0);
        for (const double beat : {1.0, 3.0}) track.Add(track.AtBeat(first + beat), Snare(rate, noise), 0.7);
        for (int eighth = 0; eighth < 8; ++eighth) {
            // The last hat of the song opens and is closed by the first one.
            const bool open = bar == 1 && eighth == 7;
            const Samples hat =
                open ? HiHat(rate, 0.5 * kBeat, 0.09, noise) : HiHat(rate, 0.06, 0.012, noise);
            track.Add(track.AtBeat(first + eighth * 0.5), hat, eighth % 2 == 0 ? 0.5 : 0.35);
        }
    }
    Room(track.samples(), rate);
    return track.samples();
}

// --- short sounds ------------------------------------------------------------------

Samples Click(const int rate)
{
    Samples out(SamplesIn(0.06, rate));
    Filter tick(rate, 3000, 0.7);
    Noise noise(3);
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        phase += (1300 + 900 * std::exp(-t * 250)) / rate;
        const double tone = std::sin(2 * kPi * phase) * std::exp(-t / 0.008);
        out[i] = tone + 0.4 * tick.High(noise.Next()) * std::exp(-t / 0.0025);
    }
    Shape(out, rate, {.attack = 0.0005, .release = 0.01});
    return out;
}

// Quick coin tings, E and G, four to the half second; loops for as long as a
// reward counts up.
Samples CoinsCounter(const int rate)
{
    constexpr double kSeconds = 0.5;
    constexpr int kTings = 4;
    Track track(rate, kSeconds, true);
    for (int i = 0; i < kTings; ++i)
        track.Add(track.At(i * kSeconds / kTings), Bell(rate, Frequency(i % 2 == 0 ? 88 : 91), 0.2, 0.045));
    return track.samples();
}

// A rising arpeggio whose notes ring on together until the end.
Samples Jingle(const int rate, const std::initializer_list<int> notes, const double step, const double tail)
{
    const double seconds = static_cast<double>(notes.size()) * step + tail;
    Track track(rate, seconds, false);
    int index = 0;
    for (const int midi : notes) {
        const double start = index++ * step;
        track.Add(track.At(start), Bell(rate, Frequency(midi), seconds - start, 0.3));
    }
    Shape(track.samples(), rate, {.attack = 0.001, .release = 0.05});
    return track.samples();
}

Samples MemberJingle(const int rate)
{
    return Jingle(rate, {72, 76, 79, 84, 88, 91}, 0.09, 0.6);  // C E G up two octaves
}

Samples ItemJingle(const int rate)
{
    return Jingle(rate, {79, 84, 88}, 0.07, 0.35);  // G C E
}

// --- the list ------------------------------------------------------------------------

struct Recipe {
    std::string_view name;
    Samples (*make)(int rate);
    double rms;   // loudness in the mix, as a share of full scale
    double peak;  // never louder than this
};

constexpr std::array<Recipe, 8> kRecipes = {{
    {"band_vocals", Vocals, 0.085, 0.42},
    {"band_guitar", Guitar, 0.055, 0.35},
    {"band_bass", Bass, 0.07, 0.35},
    {"band_drums", Drums, 0.075, 0.45},
    {"click", Click, 0.035, 0.2},
    {"coins_counter", CoinsCounter, 0.05, 0.35},
    {"jingle_item", ItemJingle, 0.08, 0.42},
    {"jingle_member", MemberJingle, 0.08, 0.42},
}};

constexpr auto kNames = [] {
    std::array<std::string_view, kRecipes.size()> names{};
    for (size_t i = 0; i < kRecipes.size(); ++i) names[i] = kRecipes[i].name;
    return names;
}();

SynthClip Finish(const int rate, const Samples& sound, const Recipe& recipe)
{
    double peak = 1e-9, energy = 0;
    for (const double sample : sound) {
        peak = std::max(peak, std::abs(sample));
        energy += sample * sample;
    }
    const double rms = std::sqrt(energy / static_cast<double>(std::max<size_t>(1, sound.size())));
    const double gain = std::min(recipe.rms / std::max(rms, 1e-9), recipe.peak / peak);
    SynthClip clip;
    clip.rate = rate;
    clip.samples.reserve(sound.size());
    for (const double sample : sound)
        clip.samples.push_back(
            static_cast<int16_t>(std::lround(std::clamp(sample * gain, -1.0, 1.0) * 32767)));
    return clip;
}

}  // namespace

std::span<const std::string_view> SynthesisedClipNames()
{
    return kNames;
}

bool IsSynthesised(const std::string_view name)
{
    return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

std::optional<SynthClip> Synthesise(const std::string_view name, const int rate)
{
    const auto recipe =
        std::find_if(kRecipes.begin(), kRecipes.end(), [&](const Recipe& r) { return r.name == name; });
    if (recipe == kRecipes.end()) return std::nullopt;
    const int held = std::clamp(rate, 8000, 192000);
    return Finish(held, recipe->make(held), *recipe);
}

std::vector<uint8_t> WavFile(const SynthClip& clip)
{
    const auto dataBytes = static_cast<uint32_t>(clip.samples.size() * 2);
    std::vector<uint8_t> file;
    file.reserve(44 + dataBytes);
    const auto text = [&file](const char* four) {
        for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(four[i]));
    };
    const auto u32 = [&file](uint32_t v) {
        for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    const auto u16 = [&file](uint16_t v) {
        file.push_back(static_cast<uint8_t>(v));
        file.push_back(static_cast<uint8_t>(v >> 8));
    };
    const auto rate = static_cast<uint32_t>(clip.rate);
    text("RIFF");
    u32(36 + dataBytes);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    text("data");
    u32(dataBytes);
    for (const int16_t sample : clip.samples) u16(static_cast<uint16_t>(sample));
    return file;
}

}  // namespace encore
