// SPDX-License-Identifier: GPL-3.0-or-later
// The timer's one window, TForm1: its controls (made from the layout table in
// Unit1.cpp), its event handlers and the operations they share. The methods
// are defined in the folder of their concern: the clock and start signal in
// stopwatch/, the list of times and the session commands in session/, the
// scramble in scramble/, the window's own start-up here.
#pragma once

#include "platform/accessibility/accessibility.h"
#include "platform/controls/application.h"
#include "platform/controls/controls.h"

namespace stackmat {
struct Packet;
}

class TForm1 : public TForm
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);

    // Controls, in declaration order.
    TButton *BTN_START = nullptr;
    TTimer *Timer1 = nullptr;
    TLabel *LB_SIG = nullptr;
    TTimer *Timer2 = nullptr;
    TImage *B_GA = nullptr;
    TImage *B_GR = nullptr;
    TImage *B_R = nullptr;
    TImage *B_GA1 = nullptr;
    TListBox *LBOX_ZEIT = nullptr;
    TLabel *LB_03 = nullptr;
    TLabel *LB_MINUTEN = nullptr;
    TLabel *LB_POIN02 = nullptr;
    TLabel *LB_02 = nullptr;
    TLabel *LB_SEKUNDEN = nullptr;
    TLabel *LB_POIN01 = nullptr;
    TLabel *LB_ZEHNER = nullptr;
    TLabel *LB_HUNDER = nullptr;
    TImage *B_HR = nullptr;
    TImage *B_HG = nullptr;
    TLabel *Label1 = nullptr;
    TLabel *Label2 = nullptr;
    TPanel *Panel1 = nullptr;
    TLabel *LB_ZUEGE = nullptr;
    TLabel *Label3 = nullptr;
    TLabel *Label4 = nullptr;
    TComboBox *ComboBox1 = nullptr;
    TLabel *Label5 = nullptr;
    TLabel *Label6 = nullptr;
    TPanel *Panel2 = nullptr;
    TPanel *Panel3 = nullptr;
    TImage *Image2 = nullptr;
    TLabel *Label7 = nullptr;
    TLabel *Label8 = nullptr;
    TLabel *LB_CUBES = nullptr;
    TLabel *Label9 = nullptr;
    TLabel *Label10 = nullptr;
    TPanel *Panel5 = nullptr;
    TLabel *Label11 = nullptr;
    TLabel *Label12 = nullptr;
    TLabel *Label13 = nullptr;
    TLabel *Label14 = nullptr;
    TLabel *LB_SA = nullptr;
    TLabel *Label16 = nullptr;
    TLabel *Label17 = nullptr;
    TLabel *LB_SS = nullptr;
    TLabel *Label19 = nullptr;
    TLabel *Label20 = nullptr;
    TPanel *Panel4 = nullptr;
    TLabel *Label21 = nullptr;
    TLabel *Label22 = nullptr;
    TLabel *LB_PA = nullptr;
    TLabel *Label24 = nullptr;
    TLabel *Label25 = nullptr;
    TLabel *LB_PS = nullptr;
    TPanel *Panel6 = nullptr;
    TLabel *Label15 = nullptr;
    TPanel *Panel7 = nullptr;
    TLabel *Label18 = nullptr;
    TLabel *LB_SAA = nullptr;
    TImage *IM1 = nullptr;
    TLabel *Label23 = nullptr;
    TLabel *LB_DIVER = nullptr;
    TImage *IM_D1 = nullptr;
    TImage *IM_P1 = nullptr;
    TImage *IM_E1 = nullptr;
    TButton *ALG = nullptr;

    // Event handlers.
    void Timer1Timer(TObject *Sender);
    void Timer2Timer(TObject *Sender);
    void BTN_STARTKeyDown(TObject *Sender, WORD &Key, TShiftState Shift);
    void BTN_STARTKeyUp(TObject *Sender, WORD &Key, TShiftState Shift);
    void FormShow(TObject *Sender);
    void Image1Click(TObject *Sender);
    void IM1MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void IM1MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void IM_D1MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void IM_D1MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void IM_P1MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void IM_P1MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void IM_E1MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void IM_E1MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ALGClick(TObject *Sender);

    // Clock display (stopwatch/clock_display.cpp).
    void ClearClockDisplay();
    bool ClockReadsZero() const;

    // Start signal (stopwatch/start_signal.cpp).
    void ShowIdleLamps();
    void ShowHoldLamps();
    void ShowReadyLamps();
    // The hold is long enough: the signal turns green and the ready lamps show.
    void TurnSignalReady();
    void ResetStartSignal();

    // Time text (session/time_text.cpp).
    QString ReadTimeText() const;
    static int TimeKeyOf(const QString &text);

    // Accepting a solve and records (session/accept.cpp).
    void AcceptSolve();
    void UpdateRecords();

    // Fastest and slowest of the last twelve (session/last_twelve.cpp).
    void ReportLastTwelve();

    // The scramble (scramble/scramble.cpp): a new one in LB_ZUEGE.
    void NewScramble();

    // Session commands (session/commands.cpp).
    void AbandonAttempt();
    void NewSession();
    void TimeQuery();

    // A Stackmat-style competition timer that the window follows
    // (stopwatch/stackmat_timer.cpp): listening on a sound input (empty: the
    // default one), and what is heard there.
    void ListenToStackmat(const QString &input);
    void StackmatPacket(const stackmat::Packet &packet);
    void StackmatSignal(bool present);
    void StackmatInputLost(const QString &message);
    void StackmatInputFound(const QString &description);
    // The cue in the window that shows what the sound input hears: no timer
    // heard yet, timer heard, input gone. Made by ListenToStackmat alone:
    // without the competition timer the window has no such control.
    void ShowStackmatCue();
    TStatusLamp *StackmatCue = nullptr;

    // What a screen reader finds in the window (ui/accessible_parts.cpp).
    QString StartSignalState() const;
    QString SpokenReport() const;

private:
    void createControls();
    void DescribeForScreenReaders();

    // The "Time out!!!" box comes once per solve.
    bool TimeOutShown = false;

    // The competition timer (stopwatch/stackmat_timer.cpp).
    void StackmatStart(int timeMs);
    void StackmatStop(int timeMs);
    void LeaveStackmatRun();
    // The running clock was started by the competition timer and follows it.
    bool StackmatRun = false;
    // The competition timer's attempt is over for the window (its stop was
    // taken, or a command abandoned its run) until the timer starts another.
    bool StackmatAttemptOver = false;
    // The last packet heard and the tick count then; StackmatHeard is false
    // before the first one.
    bool StackmatHeard = false;
    char StackmatLastStatus = 0;
    int StackmatLastTime = 0;
    int StackmatLastGeneration = 0;
    DWORD StackmatLastTick = 0;
    // The last packet that agreed with the one before it, which the window
    // acts on: its time, and its meaning, the status it stood for (a running
    // time that stood still stands for a stop); the window acts on a change
    // of it.
    int StackmatAgreedTime = 0;
    char StackmatLastMeaning = 0;
    // What the cue shows.
    enum class StackmatHearing
    {
        Waiting,
        Heard,
        Gone
    };
    StackmatHearing Hearing = StackmatHearing::Waiting;
    void ShowHearing(StackmatHearing state);
};

extern TForm1 *Form1;

// Gives a picture button its pressed look around its mouse handlers
// (session/commands.cpp): hidden while the left button holds it, shown
// again at any release.
void BindPressedLook(TImage *picture);

// Variables of the unit: the tick bases of the running clock and the number
// of "POP" entries in the session list. All start at 0.
extern DWORD TickBaseHundredths;
extern DWORD TickBaseSeconds;
extern DWORD TickBaseMinutes;
extern int PopCount;
