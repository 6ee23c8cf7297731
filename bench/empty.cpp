// The floor: a process that starts and ends and does nothing else.
int main()
{
	return 0;
}
