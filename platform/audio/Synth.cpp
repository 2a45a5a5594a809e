#include "platform/audio/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

namespace encore {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kForever = 1e9;  // a decay that never falls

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
    Track(const int rate, const double seconds, const bool loop, const double beat = 0)
        : rate_(rate), beat_(beat), loop_(loop), samples_(SamplesIn(seconds, rate), 0.0)
    {
    }
    size_t At(const double seconds) const { return SamplesIn(seconds, rate_); }
    size_t AtBeat(const double beat) const { return At(beat * beat_); }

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
    double beat_;  // seconds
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

// Repeats of the part `seconds` apart, each darker and quieter.
void Echo(Samples& loop, const int rate, const double seconds, const double gain, const int repeats)
{
    const size_t delay = SamplesIn(seconds, rate);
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
void Room(Samples& loop, const int rate, const SongRoom& room)
{
    const Samples wet = Darker(loop, rate, room.cutoff);
    for (const SongReflection& reflection : room.reflections)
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

// The vowels a description names; the reader accepts these three only.
const Vowel& VowelNamed(const std::string_view name)
{
    if (name == "oh") return kOh;
    if (name == "eh") return kEh;
    return kAh;
}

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

// A band part: a loop of the whole song, in the song's room when it asks.
class Part {
public:
    Part(const Song& song, const SongSound& sound, const int rate)
        : song_(song),
          sound_(sound),
          rate_(rate),
          beat_(song.BeatSeconds()),
          track_(rate, song.LoopBeats() * beat_, true, beat_)
    {
    }
    Samples Finished()
    {
        if (sound_.room) Room(track_.samples(), rate_, song_.room);
        return track_.samples();
    }

protected:
    // Where each chord starts, in beats.
    std::vector<double> ChordStarts() const
    {
        std::vector<double> starts;
        double beat = 0;
        for (const SongChord& chord : song_.chords) {
            starts.push_back(beat);
            beat += chord.beats;
        }
        return starts;
    }

    const Song& song_;
    const SongSound& sound_;
    int rate_;
    double beat_;  // seconds
    Track track_;
};

class Vocals : public Part {
public:
    using Part::Part;
    Samples Make()
    {
        Noise breath(sound_.seed);
        const std::vector<SungNote>& melody = sound_.melody;
        double previous = Frequency(melody.back().midi);  // the line comes round to its start
        for (const SungNote& note : melody) {
            const double frequency = Frequency(note.midi);
            track_.Add(track_.AtBeat(note.beat),
                       Syllable(rate_, previous, frequency, note.beats * beat_ * 0.95, VowelNamed(note.vowel),
                                breath),
                       note.gain);
            previous = frequency;
        }
        if (sound_.echo.repeats > 0)
            Echo(track_.samples(), rate_, sound_.echo.beats * beat_, sound_.echo.gain, sound_.echo.repeats);
        return Finished();
    }
};

class Guitar : public Part {
public:
    using Part::Part;
    Samples Make()
    {
        struct Pick {
            double seconds;
            int string, midi;
            double gain, brightness;
        };
        std::vector<Pick> picks;
        const std::vector<double> starts = ChordStarts();
        for (size_t chord = 0; chord < song_.chords.size(); ++chord) {
            const std::vector<int>& voicing = song_.chords[chord].guitar;
            const int strings = static_cast<int>(voicing.size());
            for (const GuitarStroke& stroke : sound_.strokes) {
                const double start = (starts[chord] + stroke.beat) * beat_;
                // An up-stroke catches the top strings only.
                const int count = stroke.down ? strings : std::min(strings, sound_.upStrings);
                for (int k = 0; k < count; ++k) {
                    const int string = stroke.down ? k : strings - 1 - k;
                    const double spread = stroke.down ? sound_.downSpread : sound_.upSpread;
                    const double gain = stroke.gain * (string == 0 ? sound_.lowestStringGain : 1.0);
                    picks.push_back({start + k * spread, string, voicing[static_cast<size_t>(string)], gain,
                                     0.35 + 0.4 * stroke.gain});
                }
            }
        }

        Noise pick(sound_.seed);
        const double loop = song_.LoopBeats() * beat_;
        for (const Pick& current : picks) {
            // A string rings until it is struck again, round the loop if need be.
            double next = kForever;
            for (const Pick& other : picks) {
                if (other.string != current.string) continue;
                double gap = other.seconds - current.seconds;
                if (gap <= 0) gap += loop;
                next = std::min(next, gap);
            }
            Samples string = Pluck(rate_, Frequency(current.midi), std::min(next + 0.005, 1.5), 3.0,
                                   current.brightness, pick);
            Shape(string, rate_, {.attack = 0.001, .release = 0.012});  // the next stroke's finger mutes it
            track_.Add(track_.At(current.seconds), string, current.gain);
        }
        return Finished();
    }
};

class Bass : public Part {
public:
    using Part::Part;
    Samples Make()
    {
        const std::vector<double> starts = ChordStarts();
        for (size_t chord = 0; chord < song_.chords.size(); ++chord)
            for (const BassStep& step : sound_.steps)
                track_.Add(track_.AtBeat(starts[chord] + step.beat),
                           BassNote(rate_, Frequency(*song_.chords[chord].bass + step.interval),
                                    sound_.noteBeats * beat_),
                           step.gain);
        return Finished();
    }
};

class Drums : public Part {
public:
    using Part::Part;
    Samples Make()
    {
        Noise noise(sound_.seed);
        // Bar by bar, line by line, step by step: the order the drums draw their noise in.
        for (int bar = 0; bar < song_.bars; ++bar) {
            const double first = bar * static_cast<double>(song_.beatsPerBar);
            const std::vector<std::string>& grids =
                sound_.bars[static_cast<size_t>(bar) % sound_.bars.size()];
            for (size_t line = 0; line < sound_.kit.size(); ++line) {
                const DrumLine& drum = sound_.kit[line];
                for (size_t step = 0; step < grids[line].size(); ++step) {
                    const auto hit = std::find_if(drum.hits.begin(), drum.hits.end(), [&](const auto& h) {
                        return h.first == grids[line][step];
                    });
                    if (hit == drum.hits.end()) continue;
                    track_.Add(track_.AtBeat(first + static_cast<double>(step) * sound_.step),
                               Hit(drum, noise), hit->second);
                }
            }
        }
        return Finished();
    }

private:
    Samples Hit(const DrumLine& drum, Noise& noise) const
    {
        if (drum.drum == "kick") return Kick(rate_, noise);
        if (drum.drum == "snare") return Snare(rate_, noise);
        const double seconds = drum.beats > 0 ? drum.beats * beat_ : drum.seconds;
        return HiHat(rate_, seconds, drum.decay, noise);
    }
};

// --- short sounds ------------------------------------------------------------------

Samples Click(const int rate, const SongSound& sound)
{
    Samples out(SamplesIn(0.06, rate));
    Filter tick(rate, 3000, 0.7);
    Noise noise(sound.seed);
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

// Bells a step apart: a loop (coin tings for as long as a reward counts up)
// or a rising arpeggio whose notes ring on together until the end.
Samples Bells(const int rate, const SongSound& sound)
{
    const double seconds =
        sound.loop ? sound.seconds : static_cast<double>(sound.bells.size()) * sound.step + sound.tail;
    Track track(rate, seconds, sound.loop);
    int index = 0;
    for (const int midi : sound.bells) {
        const double start = index++ * sound.step;
        track.Add(track.At(start),
                  Bell(rate, Frequency(midi), sound.ring.value_or(seconds - start), sound.decay));
    }
    if (!sound.loop) Shape(track.samples(), rate, {.attack = 0.001, .release = 0.05});
    return track.samples();
}

Samples Render(const Song& song, const SongSound& sound, const int rate)
{
    using Instrument = SongSound::Instrument;
    switch (sound.instrument) {
        case Instrument::Voice:
            return Vocals(song, sound, rate).Make();
        case Instrument::Guitar:
            return Guitar(song, sound, rate).Make();
        case Instrument::Bass:
            return Bass(song, sound, rate).Make();
        case Instrument::Drums:
            return Drums(song, sound, rate).Make();
        case Instrument::Bells:
            return Bells(rate, sound);
        case Instrument::Click:
            break;
    }
    return Click(rate, sound);
}

// --- the mix -------------------------------------------------------------------------

// Brings the sound to its level (its loudness, held under its ceiling) and
// places it: with two channels, the side it leans away from is turned down.
SynthClip Finish(const int rate, const Samples& sound, const SongSound& description, const int channels)
{
    double peak = 1e-9, energy = 0;
    for (const double sample : sound) {
        peak = std::max(peak, std::abs(sample));
        energy += sample * sample;
    }
    const double rms = std::sqrt(energy / static_cast<double>(std::max<size_t>(1, sound.size())));
    const double gain = std::min(description.rms / std::max(rms, 1e-9), description.peak / peak);
    const double sides[2] = {channels == 2 ? std::min(1.0, 1 - description.pan) : 1.0,
                             std::min(1.0, 1 + description.pan)};
    SynthClip clip;
    clip.rate = rate;
    clip.channels = channels;
    clip.samples.reserve(sound.size() * static_cast<size_t>(channels));
    for (const double sample : sound)
        for (int side = 0; side < channels; ++side)
            clip.samples.push_back(static_cast<int16_t>(
                std::lround(std::clamp(sample * gain * sides[side], -1.0, 1.0) * 32767)));
    return clip;
}

std::optional<SynthClip> Made(const Song& song, const std::string_view name, const int rate,
                              const int channels)
{
    const SongSound* const sound = song.Find(name);
    if (sound == nullptr) return std::nullopt;
    const int held = std::clamp(rate, 8000, 192000);
    return Finish(held, Render(song, *sound, held), *sound, channels);
}

}  // namespace

std::vector<std::string> SynthesisedClipNames(const Song& song)
{
    std::vector<std::string> names;
    for (const SongSound& sound : song.sounds) names.push_back(sound.name);
    return names;
}

std::optional<SynthClip> Synthesise(const Song& song, const std::string_view name, const int rate)
{
    return Made(song, name, rate, 2);
}

std::optional<SynthClip> SynthesiseMono(const Song& song, const std::string_view name, const int rate)
{
    return Made(song, name, rate, 1);
}

std::vector<uint8_t> WavFile(const SynthClip& clip)
{
    const auto dataBytes = static_cast<uint32_t>(clip.samples.size() * 2);
    const auto channels = static_cast<uint16_t>(clip.channels);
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
    u16(channels);
    u32(rate);
    u32(rate * 2 * channels);
    u16(static_cast<uint16_t>(2 * channels));
    u16(16);
    text("data");
    u32(dataBytes);
    for (const int16_t sample : clip.samples) u16(static_cast<uint16_t>(sample));
    return file;
}

}  // namespace encore
