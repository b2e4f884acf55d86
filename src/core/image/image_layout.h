#pragma once

// Where each parameter the program shows or sets lives in the radio's EEPROM.
// Multi-byte parameters are byte sequences, lowest address first. Every address not named
// here belongs to the radio alone and is carried through untouched.
namespace ImageLayout {

constexpr int FirmwareStart = 29; // 8 characters, 29..36
constexpr int FirmwareLength = 8;
constexpr int BitTime = 63;
constexpr int RfChannel = 64;
constexpr int Role = 65; // 0 none, 1 Server, 2 Client
constexpr int BaudDivisor = 66;
constexpr int Reserved = 67; // always written as 0
constexpr int OptionsA = 69;
constexpr int TxRetries = 76;
constexpr int BroadcastAttempts = 77;
constexpr int OptionsB = 86;
constexpr int InterfaceTimeout = 88;
constexpr int ModemMode = 110;
constexpr int ParityEnable = 111;
constexpr int DestAddrStart = 112; // 6 bytes, 112..117
constexpr int DestAddrLength = 6;
constexpr int SystemId = 118;
constexpr int ZnMode = 119;
constexpr int MacStart = 128; // 6 bytes, 128..133
constexpr int MacLength = 6;
constexpr int MacEntryStart = 131; // the three MAC bytes the form may overwrite
constexpr int NodeNumber = 133;    // also the last MAC byte
constexpr int KeyStart = 208;      // data-encryption key, 7 bytes, 208..214
constexpr int KeyLength = 7;

// Option flags A (address 69)
constexpr int EncryptionBit = 0x40;
constexpr int BroadcastBit = 0x02;
// Option flags B (address 86)
constexpr int AddressedBit = 0x10;
constexpr int RtsEnableBit = 0x04;
constexpr int FullDuplexBit = 0x02;

// Mode bytes (110, 111, 119): 227 means on; anything else reads as off, and off is written as 255.
constexpr int ModeOn = 227;
constexpr int ModeOff = 255;

// The radio moves its image in four 64-byte blocks.
constexpr int BlockSize = 64;
constexpr int BlockCount = 4;

} // namespace ImageLayout
