// The ALSA sequencer as MIDI output. Each open makes a sequencer client with one output port and
// connects it to one writable port of the other clients; each short message is decoded into a
// sequencer event and sent at once. Closing switches every note off first, so that nothing
// keeps sounding after the script has ended.
//
// Built only when ALSA is found; without it, or without a sequencer device, there is no such
// back end.
#include "platform/midiout.h"

#if defined(OSTREL_HAVE_ALSA)

#include <alsa/asoundlib.h>
#include <unistd.h>

#include <map>
#include <vector>

namespace ostrel::platform {

namespace {

constexpr const char* sequencerdevice = "/dev/snd/seq";

// A client, its port and the event decoder of one open device.
class SequencerConnection {
public:
    ~SequencerConnection() {
        if (decoder != nullptr) snd_midi_event_free(decoder);
        if (sequencer != nullptr) snd_seq_close(sequencer);
    }

    // False when no client can be made or there is no device-th destination.
    bool open(uint32_t device) {
        if (snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_OUTPUT, 0) < 0) {
            sequencer = nullptr;
            return false;
        }
        snd_seq_set_client_name(sequencer, "ostrel");
        port = snd_seq_create_simple_port(
            sequencer, "ostrel output", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
            SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        if (port < 0 || snd_midi_event_new(3, &decoder) < 0) return false;
        const std::vector<snd_seq_addr_t> targets = destinations();
        if (device >= targets.size()) return false;
        return snd_seq_connect_to(sequencer, port, targets[device].client, targets[device].port) >=
               0;
    }

    bool send(uint32_t message) {
        const unsigned char status = message & 0xFF;
        const unsigned char bytes[3] = {status, static_cast<unsigned char>((message >> 8) & 0x7F),
                                        static_cast<unsigned char>((message >> 16) & 0x7F)};
        // Program change and channel pressure carry one data byte, the others two.
        const long length = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 2 : 3;
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        snd_midi_event_reset_encode(decoder);
        if (snd_midi_event_encode(decoder, bytes, length, &event) != length ||
            event.type == SND_SEQ_EVENT_NONE)
            return false;
        snd_seq_ev_set_source(&event, port);
        snd_seq_ev_set_subs(&event);
        snd_seq_ev_set_direct(&event);
        return snd_seq_event_output_direct(sequencer, &event) >= 0;
    }

    void allnotesoff() {
        for (uint32_t channel = 0; channel < 16; ++channel) send(0xB0 + channel + (123 << 8));
    }

private:
    // The writable, subscribable ports of the other clients that offer them for connections,
    // in enumeration order.
    std::vector<snd_seq_addr_t> destinations() const {
        std::vector<snd_seq_addr_t> found;
        snd_seq_client_info_t* client = nullptr;
        snd_seq_port_info_t* info = nullptr;
        snd_seq_client_info_alloca(&client);
        snd_seq_port_info_alloca(&info);
        const int self = snd_seq_client_id(sequencer);
        constexpr unsigned wanted = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
        snd_seq_client_info_set_client(client, -1);
        while (snd_seq_query_next_client(sequencer, client) >= 0) {
            const int id = snd_seq_client_info_get_client(client);
            // The system client's timer and announcements are no instruments.
            if (id == self || id == SND_SEQ_CLIENT_SYSTEM) continue;
            snd_seq_port_info_set_client(info, id);
            snd_seq_port_info_set_port(info, -1);
            while (snd_seq_query_next_port(sequencer, info) >= 0) {
                const unsigned capability = snd_seq_port_info_get_capability(info);
                if ((capability & wanted) == wanted &&
                    (capability & SND_SEQ_PORT_CAP_NO_EXPORT) == 0) {
                    found.push_back(*snd_seq_port_info_get_addr(info));
                }
            }
        }
        return found;
    }

    snd_seq_t* sequencer = nullptr;
    snd_midi_event_t* decoder = nullptr;
    int port = -1;
};

class AlsaMidiOut : public MidiOutBackend {
public:
    int32_t open(uint32_t device, int64_t& handle) override {
        handle = 0;
        auto connection = std::make_unique<SequencerConnection>();
        if (!connection->open(device)) return midierror_baddevice;
        handle = nexthandle++;
        connections.emplace(handle, std::move(connection));
        return 0;
    }

    int32_t close(int64_t handle) override {
        const auto found = connections.find(handle);
        if (found == connections.end()) return midierror_invalidhandle;
        found->second->allnotesoff();
        connections.erase(found);
        return 0;
    }

    int32_t shortmessage(int64_t handle, uint32_t message) override {
        const auto found = connections.find(handle);
        if (found == connections.end()) return midierror_invalidhandle;
        return found->second->send(message) ? 0 : midierror_nomemory;
    }

private:
    std::map<int64_t, std::unique_ptr<SequencerConnection>> connections;
    int64_t nexthandle = 1;
};

}  // namespace

std::unique_ptr<MidiOutBackend> makealsamidiout() {
    if (access(sequencerdevice, R_OK | W_OK) != 0) return nullptr;
    return std::make_unique<AlsaMidiOut>();
}

}  // namespace ostrel::platform

#else

namespace ostrel::platform {

std::unique_ptr<MidiOutBackend> makealsamidiout() {
    return nullptr;
}

}  // namespace ostrel::platform

#endif
