// sndgen OUTDIR: writes the game's sound effects and music into OUTDIR.
//
// Effects are synthesised here (tones, bells, filtered noise) and written as
// 16-bit mono 44,100 Hz WAV files; the two music loops are synthesised in
// stereo and encoded as Ogg Vorbis. Everything is computed from fixed
// parameters and a fixed noise generator, and the Ogg stream has a fixed
// serial number, so the same build writes the same bytes every time.

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
// Peak levels, as fractions of full scale. The game plays several effects
// over the music at once (a click on a tree while another falls and the
// wood comes home), so each file keeps well below full scale and their sum
// still leaves the mixer headroom: effects and the music at -8 dBFS
// (the encoder's ringing stays far below -1 dBFS).
constexpr double kEffectPeak = 0.4;
constexpr double kMusicPeak = 0.4;

// ---------------------------------------------------------------------------
// Building blocks
// ---------------------------------------------------------------------------

struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed) {}
    // -1..1
    double Next() {
        state = state * 1664525u + 1013904223u;
        return double(int32_t(state)) / 2147483648.0;
    }
};

using Buffer = std::vector<double>;

Buffer Silence(double seconds) {
    return Buffer(size_t(seconds * kRate), 0.0);
}

// Adds a sine tone with an attack and an exponential decay.
void AddTone(Buffer &b, double start, double length, double freq, double amp, double decay,
             double attack = 0.005) {
    const size_t from = size_t(start * kRate);
    const size_t n = size_t(length * kRate);
    for (size_t i = 0; i < n && from + i < b.size(); ++i) {
        const double t = double(i) / kRate;
        double env = std::exp(-t * decay);
        if (t < attack)
            env *= t / attack;
        const double release = length - t;
        if (release < 0.01)
            env *= release / 0.01;
        b[from + i] += amp * env * std::sin(2.0 * kPi * freq * t);
    }
}

// A bell: a few inharmonic partials.
void AddBell(Buffer &b, double start, double freq, double amp, double length) {
    const double partials[][2] = {{1.0, 1.0}, {2.76, 0.45}, {5.4, 0.25}, {8.93, 0.12}};
    for (const auto &p : partials)
        AddTone(b, start, length, freq * p[0], amp * p[1], 3.0 + p[0] * 1.5, 0.002);
}

// A rising or falling sweep.
void AddSweep(Buffer &b, double start, double length, double f0, double f1, double amp) {
    const size_t from = size_t(start * kRate);
    const size_t n = size_t(length * kRate);
    double phase = 0.0;
    for (size_t i = 0; i < n && from + i < b.size(); ++i) {
        const double x = double(i) / double(n);
        const double f = f0 + (f1 - f0) * x;
        phase += 2.0 * kPi * f / kRate;
        const double env = std::sin(kPi * x);
        b[from + i] += amp * env * std::sin(phase);
    }
}

// Noise through a one-pole low-pass whose cut-off moves from c0 to c1 (0..1),
// shaped by an envelope exp(-t * decay) after an attack.
void AddNoise(Buffer &b, double start, double length, double c0, double c1, double amp,
              double decay, double attack, uint32_t seed) {
    Noise noise(seed);
    const size_t from = size_t(start * kRate);
    const size_t n = size_t(length * kRate);
    double y = 0.0;
    for (size_t i = 0; i < n && from + i < b.size(); ++i) {
        const double x = double(i) / double(n);
        const double t = double(i) / kRate;
        const double c = c0 + (c1 - c0) * x;
        y += c * (noise.Next() - y);
        double env = std::exp(-t * decay);
        if (t < attack)
            env *= t / attack;
        const double release = length - t;
        if (release < 0.01)
            env *= release / 0.01;
        b[from + i] += amp * env * y;
    }
}

// Crackle: sparse short clicks over soft noise (a fire).
void AddCrackle(Buffer &b, double amp, uint32_t seed) {
    Noise noise(seed);
    double y = 0.0;
    for (size_t i = 0; i < b.size(); ++i) {
        y += 0.08 * (noise.Next() - y);
        b[i] += amp * 0.5 * y;
        if (noise.Next() > 0.9993) {
            const size_t len = 120 + size_t((noise.Next() + 1.0) * 200.0);
            const double a = amp * (0.4 + 0.3 * noise.Next());
            for (size_t k = 0; k < len && i + k < b.size(); ++k)
                b[i + k] += a * std::exp(-double(k) / 40.0) * noise.Next();
        }
    }
}

double Midi(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

void Normalise(Buffer &b, double peak) {
    double m = 0.0;
    for (double v : b)
        m = std::max(m, std::fabs(v));
    if (m <= 0.0)
        return;
    for (double &v : b)
        v *= peak / m;
}

int16_t ToPcm(double v) {
    double s = std::round(v * 32767.0);
    if (s > 32767.0)
        s = 32767.0;
    if (s < -32768.0)
        s = -32768.0;
    return int16_t(s);
}

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

void Put16(std::string &s, uint32_t v) {
    s += char(v & 0xff);
    s += char((v >> 8) & 0xff);
}
void Put32(std::string &s, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s += char((v >> (8 * i)) & 0xff);
}

bool WriteBytes(const std::string &path, const std::string &bytes) {
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "sndgen: cannot write %s\n", path.c_str());
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

bool WriteWav(const std::string &path, const Buffer &mono) {
    std::string data;
    for (double v : mono)
        Put16(data, uint16_t(ToPcm(v)));
    std::string out = "RIFF";
    Put32(out, uint32_t(36 + data.size()));
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, 1);
    Put32(out, kRate);
    Put32(out, kRate * 2);
    Put16(out, 2);
    Put16(out, 16);
    out += "data";
    Put32(out, uint32_t(data.size()));
    return WriteBytes(path, out + data);
}

void Append(std::string &out, const ogg_page &page) {
    out.append(reinterpret_cast<const char *>(page.header), size_t(page.header_len));
    out.append(reinterpret_cast<const char *>(page.body), size_t(page.body_len));
}

bool WriteOgg(const std::string &path, const Buffer &left, const Buffer &right, uint32_t serial) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 2, kRate, 0.3f) != 0) {
        std::fprintf(stderr, "sndgen: the Vorbis encoder refused its settings\n");
        vorbis_info_clear(&vi);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", path.substr(path.find_last_of('/') + 1).c_str());
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, int(serial));

    std::string out;
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&os, &page) != 0)
        Append(out, page);

    const size_t total = left.size();
    const size_t chunk = 4096;
    bool eos = false;
    size_t at = 0;
    while (!eos) {
        const size_t n = std::min(chunk, total - at);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float **buffer = vorbis_analysis_buffer(&vd, int(n));
            for (size_t i = 0; i < n; ++i) {
                buffer[0][i] = float(left[at + i]);
                buffer[1][i] = float(right[at + i]);
            }
            vorbis_analysis_wrote(&vd, int(n));
            at += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet) != 0) {
                ogg_stream_packetin(&os, &packet);
                while (!eos && ogg_stream_pageout(&os, &page) != 0) {
                    Append(out, page);
                    if (ogg_page_eos(&page) != 0)
                        eos = true;
                }
            }
        }
        if (n == 0 && !eos) {
            // Everything is in; flush what is left.
            while (ogg_stream_flush(&os, &page) != 0)
                Append(out, page);
            eos = true;
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return WriteBytes(path, out);
}

// ---------------------------------------------------------------------------
// The effects
// ---------------------------------------------------------------------------

struct Effect {
    const char *name;
    Buffer (*make)();
};

Buffer Click() {
    Buffer b = Silence(0.05);
    AddNoise(b, 0.0, 0.03, 0.9, 0.3, 0.6, 120.0, 0.0005, 11);
    AddTone(b, 0.0, 0.04, 2200.0, 0.5, 90.0, 0.001);
    return b;
}
Buffer Hover() {
    Buffer b = Silence(0.08);
    AddTone(b, 0.0, 0.08, 1320.0, 0.5, 40.0, 0.004);
    return b;
}
Buffer Chime() {
    Buffer b = Silence(0.9);
    AddBell(b, 0.0, Midi(79), 0.6, 0.7);
    AddBell(b, 0.12, Midi(84), 0.6, 0.75);
    return b;
}
Buffer Fanfare() {
    Buffer b = Silence(1.4);
    const int notes[] = {67, 72, 76, 79, 84};
    for (int i = 0; i < 5; ++i) {
        const double start = 0.11 * i;
        const double len = i == 4 ? 0.9 : 0.3;
        AddTone(b, start, len, Midi(notes[i]), 0.5, i == 4 ? 2.5 : 6.0, 0.01);
        AddTone(b, start, len, Midi(notes[i]) * 2.0, 0.15, 8.0, 0.01);
    }
    return b;
}
Buffer Tick() {
    Buffer b = Silence(0.12);
    AddTone(b, 0.0, 0.06, 3000.0, 0.5, 80.0, 0.0005);
    AddNoise(b, 0.0, 0.02, 0.7, 0.7, 0.4, 200.0, 0.0005, 21);
    return b;
}
Buffer GameOver() {
    Buffer b = Silence(1.8);
    const int notes[] = {67, 63, 60, 55};
    for (int i = 0; i < 4; ++i)
        AddTone(b, 0.3 * i, i == 3 ? 0.9 : 0.35, Midi(notes[i]), 0.55, i == 3 ? 2.0 : 4.0, 0.02);
    return b;
}
Buffer Splash() {
    Buffer b = Silence(0.6);
    AddNoise(b, 0.0, 0.6, 0.6, 0.05, 0.8, 6.0, 0.01, 31);
    AddSweep(b, 0.02, 0.2, 900.0, 300.0, 0.2);
    return b;
}
Buffer Build() {
    Buffer b = Silence(0.7);
    for (int i = 0; i < 3; ++i) {
        AddNoise(b, 0.2 * i, 0.12, 0.5, 0.2, 0.7, 40.0, 0.001, 41 + uint32_t(i));
        AddTone(b, 0.2 * i, 0.12, 180.0 + 20.0 * i, 0.5, 35.0, 0.001);
    }
    return b;
}
Buffer Crack() {
    Buffer b = Silence(0.5);
    AddNoise(b, 0.0, 0.5, 0.95, 0.1, 0.9, 9.0, 0.001, 51);
    AddTone(b, 0.0, 0.3, 90.0, 0.4, 10.0, 0.002);
    return b;
}
Buffer Fire() {
    Buffer b = Silence(2.0);
    AddCrackle(b, 0.5, 61);
    return b;
}
Buffer Thunder() {
    Buffer b = Silence(1.6);
    AddNoise(b, 0.0, 0.15, 0.9, 0.4, 0.9, 12.0, 0.002, 71);
    AddNoise(b, 0.05, 1.55, 0.08, 0.02, 1.0, 2.2, 0.05, 72);
    return b;
}
Buffer Whoosh() {
    Buffer b = Silence(0.9);
    AddNoise(b, 0.0, 0.9, 0.02, 0.4, 0.8, 0.0, 0.5, 81);
    AddSweep(b, 0.0, 0.9, 200.0, 700.0, 0.15);
    return b;
}
Buffer Pickup() {
    Buffer b = Silence(0.3);
    AddSweep(b, 0.0, 0.12, 600.0, 1400.0, 0.5);
    AddTone(b, 0.1, 0.2, 1760.0, 0.4, 18.0, 0.003);
    return b;
}
Buffer Coin() {
    Buffer b = Silence(0.2);
    AddTone(b, 0.0, 0.06, Midi(88), 0.45, 25.0, 0.002);
    AddTone(b, 0.05, 0.15, Midi(93), 0.45, 20.0, 0.002);
    return b;
}
Buffer Worker() {
    Buffer b = Silence(0.35);
    AddTone(b, 0.0, 0.15, Midi(69), 0.45, 12.0, 0.01);
    AddTone(b, 0.12, 0.22, Midi(74), 0.45, 10.0, 0.01);
    return b;
}
Buffer Warm() {
    Buffer b = Silence(0.6);
    AddSweep(b, 0.0, 0.6, 300.0, 500.0, 0.45);
    AddNoise(b, 0.0, 0.6, 0.1, 0.1, 0.2, 3.0, 0.1, 91);
    return b;
}
Buffer Grow() {
    Buffer b = Silence(0.8);
    const int notes[] = {72, 76, 79, 83};
    for (int i = 0; i < 4; ++i)
        AddBell(b, 0.09 * i, Midi(notes[i]), 0.35, 0.45);
    return b;
}
// A page of the book turning: the rustle of the lifted page, then its soft
// slap as it falls.
Buffer Page() {
    Buffer b = Silence(0.5);
    AddNoise(b, 0.0, 0.3, 0.05, 0.35, 0.55, 4.0, 0.08, 97);
    AddNoise(b, 0.28, 0.2, 0.4, 0.1, 0.7, 25.0, 0.004, 98);
    return b;
}
// The quest window unrolling: a scroll's rustle under two rising bells.
Buffer Quest() {
    Buffer b = Silence(0.9);
    AddNoise(b, 0.0, 0.35, 0.1, 0.3, 0.3, 5.0, 0.05, 99);
    AddBell(b, 0.05, Midi(74), 0.35, 0.5);
    AddBell(b, 0.2, Midi(81), 0.35, 0.65);
    return b;
}
// The explorer stepping in: a short whistled call, up and down again.
Buffer Explorer() {
    Buffer b = Silence(0.6);
    AddSweep(b, 0.0, 0.18, Midi(79), Midi(86), 0.45);
    AddSweep(b, 0.2, 0.3, Midi(86), Midi(81), 0.45);
    return b;
}

const Effect kEffects[] = {
    {"click", Click},   {"hover", Hover},       {"chime", Chime},     {"fanfare", Fanfare},
    {"tick", Tick},     {"gameover", GameOver}, {"splash", Splash},   {"build", Build},
    {"crack", Crack},   {"fire", Fire},         {"thunder", Thunder}, {"whoosh", Whoosh},
    {"pickup", Pickup}, {"coin", Coin},         {"worker", Worker},   {"warm", Warm},
    {"grow", Grow},     {"page", Page},         {"quest", Quest},     {"explorer", Explorer},
};

// ---------------------------------------------------------------------------
// The music: loops of whole bars, every note ending inside the loop.
// ---------------------------------------------------------------------------

void AddPluck(Buffer &b, double start, double length, double freq, double amp) {
    AddTone(b, start, length, freq, amp, 4.0, 0.004);
    AddTone(b, start, length, freq * 2.0, amp * 0.3, 7.0, 0.004);
    AddTone(b, start, length, freq * 3.0, amp * 0.12, 10.0, 0.004);
}

void AddPad(Buffer &b, double start, double length, double freq, double amp) {
    const size_t from = size_t(start * kRate);
    const size_t n = size_t(length * kRate);
    for (size_t i = 0; i < n && from + i < b.size(); ++i) {
        const double t = double(i) / kRate;
        const double x = double(i) / double(n);
        const double env = std::sin(kPi * x);
        const double vib = 1.0 + 0.003 * std::sin(2.0 * kPi * 5.0 * t);
        b[from + i] +=
            amp * env *
            (std::sin(2.0 * kPi * freq * vib * t) + 0.3 * std::sin(2.0 * kPi * freq * 2.0 * t));
    }
}

// chords: root notes of four bars; pattern: arpeggio steps over the chord.
void MakeLoop(Buffer &left, Buffer &right, const int (&roots)[4], const int (&chord)[3], double bpm,
              const int (&pattern)[8], double padAmp) {
    const double beat = 60.0 / bpm;
    const double bar = beat * 4.0;
    left = Silence(bar * 4.0);
    right = Silence(bar * 4.0);
    for (int b = 0; b < 4; ++b) {
        const double start = bar * b;
        const int root = roots[b];
        // Bass on beats 1 and 3, both sides.
        for (int k = 0; k < 2; ++k) {
            AddPluck(left, start + beat * 2 * k, beat * 1.8, Midi(root - 12), 0.28);
            AddPluck(right, start + beat * 2 * k, beat * 1.8, Midi(root - 12), 0.28);
        }
        // Pad: the chord, left a little more than right.
        for (int c = 0; c < 3; ++c) {
            AddPad(left, start, bar, Midi(root + chord[c]), padAmp * (c == 1 ? 0.6 : 1.0));
            AddPad(right, start, bar, Midi(root + chord[c]), padAmp * (c == 1 ? 1.0 : 0.6));
        }
        // Arpeggio in eighths, alternating sides.
        for (int s = 0; s < 8; ++s) {
            const int step = pattern[s];
            if (step < 0)
                continue;
            const int note = root + 12 + chord[step % 3] + (step >= 3 ? 12 : 0);
            Buffer &side = (s % 2 == 0) ? left : right;
            Buffer &other = (s % 2 == 0) ? right : left;
            AddPluck(side, start + beat * 0.5 * s, beat * 0.9, Midi(note), 0.16);
            AddPluck(other, start + beat * 0.5 * s, beat * 0.9, Midi(note), 0.07);
        }
    }
}

// The music loops: the general tracks of the playlist (a to f), the
// episodes' own tracks (the desert's, the east's), the special track of the
// first levels and the fanfare of the game's end.
struct Loop {
    const char *name;
    int roots[4];
    int chord[3];
    double bpm;
    int pattern[8];
    double pad;
    int serial;
};

const Loop kLoops[] = {
    {"music_a", {57, 53, 60, 55}, {0, 3, 7}, 96.0, {0, 1, 2, 3, 2, 1, 0, -1}, 0.05, 0x57a1},
    {"music_b", {62, 67, 64, 69}, {0, 4, 7}, 112.0, {0, 2, 1, 3, 0, 2, 4, 2}, 0.04, 0x57b2},
    {"music_c", {60, 65, 67, 60}, {0, 4, 7}, 104.0, {0, 1, 2, 1, 3, 2, 1, -1}, 0.045, 0x57c3},
    {"music_d", {55, 52, 48, 50}, {0, 3, 7}, 88.0, {0, -1, 1, 2, 3, -1, 2, 1}, 0.055, 0x57d4},
    {"music_e", {64, 60, 62, 59}, {0, 3, 7}, 100.0, {2, 1, 0, 1, 3, 4, 3, 1}, 0.045, 0x57e5},
    {"music_f", {65, 62, 58, 60}, {0, 4, 7}, 120.0, {0, 2, 4, 2, 1, 3, 1, -1}, 0.04, 0x57f6},
    // The desert: a bright second over a held root.
    {"music_desert", {62, 63, 62, 60}, {0, 4, 7}, 92.0, {0, 1, 0, 2, 3, 2, 1, -1}, 0.05, 0x5801},
    // The east: open fifths, the notes of a five-tone scale.
    {"music_east", {62, 64, 67, 69}, {0, 7, 14}, 84.0, {0, 1, -1, 2, 1, 0, 3, -1}, 0.05, 0x5812},
    // The first levels: a light march.
    {"music_special", {60, 67, 65, 67}, {0, 4, 7}, 126.0, {0, 1, 2, 1, 3, 1, 2, 1}, 0.035, 0x5823},
    // The game's end: a slow, full fanfare.
    {"music_win", {60, 65, 67, 72}, {0, 4, 7}, 80.0, {0, 1, 2, 3, 4, 3, 2, 1}, 0.06, 0x5834},
};

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sndgen OUTDIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;
    for (const Effect &e : kEffects) {
        Buffer b = e.make();
        Normalise(b, kEffectPeak);
        ok = WriteWav(dir + "/" + e.name + ".wav", b) && ok;
    }
    for (const Loop &loop : kLoops) {
        Buffer l, r;
        MakeLoop(l, r, loop.roots, loop.chord, loop.bpm, loop.pattern, loop.pad);
        Normalise(l, kMusicPeak);
        Normalise(r, kMusicPeak);
        ok = WriteOgg(dir + "/" + loop.name + ".ogg", l, r, loop.serial) && ok;
    }
    return ok ? 0 : 1;
}
