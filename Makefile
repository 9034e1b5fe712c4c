# The two commands. Both set up what they need first (see scripts/in-env).
.PHONY: test run shell

test:
	@scripts/in-env scripts/run-tests

run:
	@scripts/in-env scripts/run-demo

shell:
	@scripts/shell
