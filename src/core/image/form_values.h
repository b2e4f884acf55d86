#pragma once

#include <QString>

#include <array>

// The parameter form's values as the encoder reads them: the texts of the fields, the states
// of the option boxes and the role list, and the system configuration. The window fills
// this from its controls; the command-line tool fills it from its arguments.
struct FormValues
{
    // One of the three MAC entry boxes: its value counts only while the box is shown.
    struct MacEntry
    {
        QString text;
        bool shown = false;
    };

    QString rfChannel;               // RFChan1
    QString txRetries;               // TXRetries
    QString broadcastAttempts;       // BCastCount
    QString systemId;                // sys1
    QString interfaceTimeout;        // InterfaceTimeout_Box
    QString nodeNumber;              // Text5
    QString divisor;                 // KV_BaudBox0, decimal
    QString rateText;                // KV_Baud_Comb_Box, the chosen interface rate
    std::array<QString, 6> destAddr; // Box_DestAddr, two hexadecimal digits each
    std::array<QString, 7> key;      // DES, decimal bytes
    std::array<MacEntry, 3> mac;     // MAC, the last three bytes of the MAC address

    int roleIndex = -1; // CS_Box2: 0 Server, 1 Client, -1 nothing selected

    bool znMode = false;       // ZNMode_Check
    bool modemMode = false;    // ModemMode_Check
    bool parityEnable = false; // ParityEnable_Check
    bool fullDuplex = false;   // FullDuplex_Check
    bool rtsEnabled = false;   // RTSEnabled_Check
    bool encryption = false;   // DES_Check

    bool multiBuild = true; // point-to-multipoint system
};
