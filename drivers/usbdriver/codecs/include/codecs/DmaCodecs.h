/*
 * Gives the codec routines names whose addresses the table installers can take. Decoders share the
 * DmaDecoder signature and encoders the DmaEncoder one, so one slot can hold the scalar, integer
 * or SSE2 routine for the same channel layout, and a caller reaches whichever was installed
 * through the table with the same DmaCodecCall. Data goes from the record's source to its
 * destination; the mirror and shifted encoders also hand one sample from call to call through its
 * carry.
 */
#pragma once
// Every routine of the codec table by name: the scalar set, the integer-register set (suffix Int)
// and the SSE2 set (suffix Sse2). Each computes exactly what the scalar routine of its slot computes.
#include "codecs/DmaCodecTable.h"

// Block format (NEXVA): fixed slots, scalar only.
int32_t dmaDecodeBlock08 (DmaCodecCall* call);
// The scalar and integer installers both store these same six block routines, and the SSE2
// installer leaves them in place.
int32_t dmaDecodeBlock16 (DmaCodecCall* call);
int32_t dmaDecodeBlock32 (DmaCodecCall* call);
uint32_t dmaEncodeBlock08 (DmaCodecCall* call);
uint32_t dmaEncodeBlock16 (DmaCodecCall* call);
uint32_t dmaEncodeBlock32 (DmaCodecCall* call);

// Scalar set (the reference).
int32_t dmaDecode16To02At32Bit (DmaCodecCall* call);
// The second number is the host channel count; with 8 frames per block, 4 channels * 8 frames
// returns 32 samples.
int32_t dmaDecode16To04At32Bit (DmaCodecCall* call);
int32_t dmaDecode16To06At32Bit (DmaCodecCall* call);
int32_t dmaDecode16To08At32Bit (DmaCodecCall* call);
int32_t dmaDecode16To10At32Bit (DmaCodecCall* call);
int32_t dmaDecode16To12At32Bit (DmaCodecCall* call);
int32_t dmaDecode16To14At32Bit (DmaCodecCall* call);
int32_t dmaDecode16To16At32Bit (DmaCodecCall* call);
// From 18 channels on, the words are two bytes wide and a block holds only 4 frames, so this
// returns 18 * 4 = 72 samples, fewer than the 128 of the 16-channel decoder.
int32_t dmaDecode32To18At32Bit (DmaCodecCall* call);
int32_t dmaDecode32To20At32Bit (DmaCodecCall* call);
int32_t dmaDecode32To22At32Bit (DmaCodecCall* call);
int32_t dmaDecode32To24At32Bit (DmaCodecCall* call);
int32_t dmaDecode32To26At32Bit (DmaCodecCall* call);
int32_t dmaDecode32To28At32Bit (DmaCodecCall* call);
int32_t dmaDecode32To30At32Bit (DmaCodecCall* call);
int32_t dmaDecode32To32At32Bit (DmaCodecCall* call);
// Encoders count bytes, not samples: 2 channels * 4 bytes * 10 frames = 80.
uint32_t dmaEncode02To16At32Bit (DmaCodecCall* call);
uint32_t dmaEncode04To16At32Bit (DmaCodecCall* call);
uint32_t dmaEncode06To16At32Bit (DmaCodecCall* call);
uint32_t dmaEncode08To16At32Bit (DmaCodecCall* call);
// Interrupt encoders take 20 frames per call, so the host buffer must hold twice what the bulk
// routine reads: 6 * 4 * 20 = 480 bytes against 240.
uint32_t dmaEncode06To16At32BitInterrupt (DmaCodecCall* call);
uint32_t dmaEncode08To16At32BitInterrupt (DmaCodecCall* call);
uint32_t dmaEncode10To16At32BitInterrupt (DmaCodecCall* call);
uint32_t dmaEncode16To16At32BitInterrupt (DmaCodecCall* call);
uint32_t dmaEncode10To16At32Bit (DmaCodecCall* call);
uint32_t dmaEncode12To16At32Bit (DmaCodecCall* call);
uint32_t dmaEncode14To16At32Bit (DmaCodecCall* call);
uint32_t dmaEncode16To16At32Bit (DmaCodecCall* call);
// Takes 8 host channels but fills five lanes per half: lane 4 sends channel 0 in half B at once
// and channel 1 in half A of the next frame, by way of the carry.
uint32_t dmaEncode08To16At32BitMirror0 (DmaCodecCall* call);
uint32_t dmaEncode08To16At32BitMirror1 (DmaCodecCall* call);
uint32_t dmaEncode08To16At32BitMirror2 (DmaCodecCall* call);
uint32_t dmaEncode08To16At32BitMirror3 (DmaCodecCall* call);
// Channel 9 goes out one frame late, so successive calls for one device must run in order and
// share one carry, or the sample at the block boundary is lost.
uint32_t dmaEncode10To16At32BitShifted (DmaCodecCall* call);
uint32_t dmaEncode10To16At32BitShiftedInterrupt (DmaCodecCall* call);

// Integer-register set: general-purpose registers only, needs no hooks.
int32_t dmaDecode16To02At32BitInt (DmaCodecCall* call);
int32_t dmaDecode16To04At32BitInt (DmaCodecCall* call);
int32_t dmaDecode16To06At32BitInt (DmaCodecCall* call);
int32_t dmaDecode16To08At32BitInt (DmaCodecCall* call);
int32_t dmaDecode16To10At32BitInt (DmaCodecCall* call);
int32_t dmaDecode16To12At32BitInt (DmaCodecCall* call);
int32_t dmaDecode16To14At32BitInt (DmaCodecCall* call);
int32_t dmaDecode16To16At32BitInt (DmaCodecCall* call);
// Lanes 0 to 7 come from the low bytes of the words and lane 8 from the high bytes, each group
// through its own bit transpose.
int32_t dmaDecode32To18At32BitInt (DmaCodecCall* call);
int32_t dmaDecode32To20At32BitInt (DmaCodecCall* call);
int32_t dmaDecode32To22At32BitInt (DmaCodecCall* call);
int32_t dmaDecode32To24At32BitInt (DmaCodecCall* call);
int32_t dmaDecode32To26At32BitInt (DmaCodecCall* call);
int32_t dmaDecode32To28At32BitInt (DmaCodecCall* call);
int32_t dmaDecode32To30At32BitInt (DmaCodecCall* call);
int32_t dmaDecode32To32At32BitInt (DmaCodecCall* call);
uint32_t dmaEncode02To16At32BitInt (DmaCodecCall* call);
uint32_t dmaEncode04To16At32BitInt (DmaCodecCall* call);
uint32_t dmaEncode06To16At32BitInt (DmaCodecCall* call);
uint32_t dmaEncode08To16At32BitInt (DmaCodecCall* call);
uint32_t dmaEncode06To16At32BitInterruptInt (DmaCodecCall* call);
uint32_t dmaEncode08To16At32BitInterruptInt (DmaCodecCall* call);
uint32_t dmaEncode08To16At32BitMirror0Int (DmaCodecCall* call);
uint32_t dmaEncode08To16At32BitMirror1Int (DmaCodecCall* call);
uint32_t dmaEncode08To16At32BitMirror2Int (DmaCodecCall* call);
uint32_t dmaEncode08To16At32BitMirror3Int (DmaCodecCall* call);
// The last integer encoder: its interrupt twin and the plain encoders of 10 or more channels have
// none, so those slots stay scalar.
uint32_t dmaEncode10To16At32BitShiftedInt (DmaCodecCall* call);

// SSE2 set: runs only between dmaSaveHook and dmaRestoreHook.
int32_t dmaDecode16To02At32BitSse2 (DmaCodecCall* call);
int32_t dmaDecode16To04At32BitSse2 (DmaCodecCall* call);
int32_t dmaDecode16To06At32BitSse2 (DmaCodecCall* call);
int32_t dmaDecode16To08At32BitSse2 (DmaCodecCall* call);
int32_t dmaDecode16To10At32BitSse2 (DmaCodecCall* call);
int32_t dmaDecode16To12At32BitSse2 (DmaCodecCall* call);
int32_t dmaDecode16To14At32BitSse2 (DmaCodecCall* call);
int32_t dmaDecode16To16At32BitSse2 (DmaCodecCall* call);
int32_t dmaDecode32To18At32BitSse2 (DmaCodecCall* call);
int32_t dmaDecode32To20At32BitSse2 (DmaCodecCall* call);
int32_t dmaDecode32To22At32BitSse2 (DmaCodecCall* call);
int32_t dmaDecode32To24At32BitSse2 (DmaCodecCall* call);
int32_t dmaDecode32To26At32BitSse2 (DmaCodecCall* call);
int32_t dmaDecode32To28At32BitSse2 (DmaCodecCall* call);
int32_t dmaDecode32To30At32BitSse2 (DmaCodecCall* call);
int32_t dmaDecode32To32At32BitSse2 (DmaCodecCall* call);
uint32_t dmaEncode02To16At32BitSse2 (DmaCodecCall* call);
uint32_t dmaEncode04To16At32BitSse2 (DmaCodecCall* call);
uint32_t dmaEncode06To16At32BitSse2 (DmaCodecCall* call);
uint32_t dmaEncode08To16At32BitSse2 (DmaCodecCall* call);
uint32_t dmaEncode06To16At32BitInterruptSse2 (DmaCodecCall* call);
uint32_t dmaEncode08To16At32BitInterruptSse2 (DmaCodecCall* call);
// This routine and the five after it fill slots that have no integer version.
uint32_t dmaEncode10To16At32BitInterruptSse2 (DmaCodecCall* call);
uint32_t dmaEncode16To16At32BitInterruptSse2 (DmaCodecCall* call);
uint32_t dmaEncode10To16At32BitSse2 (DmaCodecCall* call);
uint32_t dmaEncode12To16At32BitSse2 (DmaCodecCall* call);
uint32_t dmaEncode14To16At32BitSse2 (DmaCodecCall* call);
uint32_t dmaEncode16To16At32BitSse2 (DmaCodecCall* call);
uint32_t dmaEncode08To16At32BitMirror0Sse2 (DmaCodecCall* call);
uint32_t dmaEncode08To16At32BitMirror1Sse2 (DmaCodecCall* call);
uint32_t dmaEncode08To16At32BitMirror2Sse2 (DmaCodecCall* call);
uint32_t dmaEncode08To16At32BitMirror3Sse2 (DmaCodecCall* call);
uint32_t dmaEncode10To16At32BitShiftedSse2 (DmaCodecCall* call);
uint32_t dmaEncode10To16At32BitShiftedInterruptSse2 (DmaCodecCall* call);
