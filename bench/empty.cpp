// SPDX-FileCopyrightText: 2026 The sysdir developers
// SPDX-License-Identifier: ISC

// The floor: a process that starts and ends and does nothing else.
int main()
{
	return 0;
}
