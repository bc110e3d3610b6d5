/*
 * Splits a query into case-folded words and matches them against an index that is filled a share
 * at a time on the main queue. One State holds the index, the latest words and the waiting answer,
 * so a newer search takes over a read already under way instead of starting a second one.
 */
#include "prompt_search_service.h"

#include "main_queue_port.h"
#include "platform.h"
#include "unicode_text.h"

#include <utility>

namespace wordlark {

struct PromptSearchService::State {
    PromptIndex index;
    std::vector<std::string> words;
    Answer answer; // set while a search waits for the files left to read
    bool reading = false;
};

PromptSearchService::PromptSearchService() : m_state(std::make_shared<State>()) {}

PromptSearchService::~PromptSearchService() = default;

std::vector<std::string> PromptSearchService::words(std::string_view query)
{
    // White space as the keyword's trimming knows it is ASCII here: the words
    // are separated by what a user types between them.
    std::vector<std::string> words;
    std::size_t at = 0;
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    };
    while (at < query.size()) {
        while (at < query.size() && blank(query[at]))
            ++at;
        std::size_t end = at;
        while (end < query.size() && !blank(query[end]))
            ++end;
        // For " Ab  c " the passes give "ab" and "c"; the last one starts at the end of the query,
        // finds end equal to at and adds nothing. A word that is not valid UTF-8 is dropped and
        // the others still count.
        if (end > at) {
            const std::string_view word = query.substr(at, end - at);
            if (isValidUtf8(word))
                words.push_back(foldedCase(word));
        }
        at = end;
    }
    return words;
}

void PromptSearchService::search(const std::filesystem::path& folder, std::string_view query,
                                 Answer answer)
{
    State& state = *m_state;
    state.words = words(query);
    state.index.scan(folder);
    if (state.index.upToDate()) {
        state.answer = nullptr;
        answer(state.index.search(state.words));
        return;
    }
    state.answer = std::move(answer);
    // At most one read is posted at a time. If one is pending, it picks up the new words and
    // answer when it finishes.
    if (!state.reading) {
        state.reading = true;
        readOnLaterTurn();
    }
}

void PromptSearchService::cancel()
{
    m_state->answer = nullptr;
}

void PromptSearchService::readOnLaterTurn()
{
    // The service holds the only lasting reference to its State, so a successful lock also means
    // that this is still there for the next post.
    Platform::mainQueue().post([weak = std::weak_ptr<State>(m_state), this] {
        const std::shared_ptr<State> state = weak.lock();
        if (!state)
            return;
        if (!state->index.readSome(filesPerTurn, bytesPerTurn)) {
            readOnLaterTurn();
            return;
        }
        state->reading = false;
        // The answer is taken out, and reading cleared, before the call, so that the callback may
        // start a new search without its answer being wiped afterwards.
        if (Answer answer = std::exchange(state->answer, nullptr))
            answer(state->index.search(state->words));
    });
}

} // namespace wordlark
