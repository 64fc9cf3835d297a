#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

/** Reading a value tree from bytes that came from outside (a DAW project).

    The framework's reader trusts every count it finds: a corrupt chunk can make it reserve room for
    billions of children or loop over billions of properties. validate() walks the whole structure
    first, checking every count, length and type marker against the bytes that are really there, so
    read() only hands well-formed data to the framework.
*/
namespace ValueTreeChunk
{
/** Larger chunks are refused outright. */
constexpr size_t maxChunkBytes = 64u * 1024u * 1024u;
/** Deeper nesting (of trees or arrays) is refused. */
constexpr int maxDepth = 32;

/** True when the bytes hold one complete value tree in the framework's stream format (trailing bytes
    after it are tolerated, as the framework ignores them); otherwise false with a reason. */
bool validate (const void* data, size_t size, juce::String& error);

/** The tree, or an invalid tree (with the reason) when validate refuses the bytes. */
juce::ValueTree read (const void* data, size_t size, juce::String& error);
} // namespace ValueTreeChunk
